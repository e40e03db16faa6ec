#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/utils/calendar_date.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"

namespace shelvora {

// Shows stored dates and UTC timestamps with the organization's PHP-style date and time patterns
// ("d/m/Y", "h:i A") in its display zone, and reads dates typed in the date pattern. Month,
// weekday and day-period names are those of the screen's language (date_names.h).
//
// A display zone that is blank means the machine's zone; an id the zone database does not have
// means "UTC". Formatting never throws: text it cannot read comes back as given.
class DateFormatter {
public:
    DateFormatter() = delete;

    // A stored date ("2026-03-16", or a timestamp whose leading date is taken as written).
    static std::string formatDateOnly(std::string_view value,
                                      std::string_view formatPattern = "d/m/Y");

    // The date of the instant in the display zone; an empty pattern shows dd/MM/yyyy.
    static std::string formatDateTime(SystemTime instant, std::string_view datePattern,
                                      std::string_view timezone);
    // The same for an ISO-8601 timestamp; "lifetime" in any letter case reads "Lifetime", and a
    // timestamp without a zone designator is in the machine's zone.
    static std::string formatIsoString(std::string_view iso, std::string_view datePattern,
                                       std::string_view timezone);

    // Date, one blank and time of the instant in the display zone.
    static std::string formatDateTimeWithSettings(SystemTime instant, std::string_view datePattern,
                                                  std::string_view timePattern,
                                                  std::string_view timezone);
    static std::string formatIsoStringWithSettings(std::string_view iso,
                                                   std::string_view timePattern,
                                                   std::string_view timezone,
                                                   std::string_view datePattern = "d/m/Y");

    // The date typed in the date pattern (surrounding blanks ignored), read strictly: the whole
    // text must match and 31/02 is refused. A two-digit year lands within 80 years before and 20
    // after the current year.
    static std::optional<CalendarDate> parseDateOnly(std::string_view value,
                                                     std::string_view pattern,
                                                     const Clock& clock = systemClock());
    // That date as "YYYY-MM-DD".
    static std::optional<std::string> normalizeDateOnly(std::string_view value,
                                                        std::string_view pattern,
                                                        const Clock& clock = systemClock());

    // An ISO-8601 date or timestamp as written: its calendar date and the instant it names (a
    // timestamp without a zone designator is in the machine's zone). Nothing for other text.
    struct IsoReading {
        CalendarDate date;
        SystemTime instant;
    };
    static std::optional<IsoReading> readIsoTimestamp(std::string_view value);

    // The same text split for a reader whose timestamps without a zone designator belong to a
    // zone of its own (the organization's): the wall clock as written, counted as if it were UTC,
    // and the designator's offset when there is one.
    struct IsoWallClock {
        CalendarDate date;
        SystemTime wallClock;
        std::optional<std::chrono::seconds> offset;
    };
    static std::optional<IsoWallClock> readIsoWallClock(std::string_view value);

    // Today's date in the organization's display zone (same zone rules as the formatting).
    static CalendarDate today(std::string_view timezone, const Clock& clock = systemClock());

private:
    static const Clock& systemClock();
};

}  // namespace shelvora
