#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/clock.h"

namespace shelvora {

// Time zones and PHP-style patterns for the settings screens: the zone list with labels and
// current offsets, Windows-style zone names, the allowed patterns and their readable forms and
// examples. Zone ids are IANA ids; "UTC" is the default.
class TimezoneUtils {
public:
    TimezoneUtils() = delete;

    // Every zone once, by its current IANA id, ordered by its offset now (smallest first), then id.
    static std::vector<std::string> getAllTimezones(const Clock& clock = systemClock());

    // Whether the zone database has this id, exactly as given (no trimming).
    static bool isValidTimezone(std::string_view id);

    // The id itself when the database has it; else the IANA id of a Windows-style name or
    // abbreviation ("India Standard Time", "PST"); else "UTC".
    static std::string normalizeTimezone(std::string_view name);

    // The zone's offset now: "GMT+05:30", "GMT-03:30"; "GMT+00:00" when it cannot be told.
    static std::string getGmtOffset(std::string_view zone, const Clock& clock = systemClock());
    // The same beginning "UTC".
    static std::string getUtcOffset(std::string_view zone, const Clock& clock = systemClock());

    // "India, Chennai, Kolkata, Mumbai, New Delhi"; for zones without a set name the id without
    // its region: "Argentina, Buenos Aires".
    static std::string getFriendlyTimezoneName(std::string_view zone);
    // "(UTC+05:30) India, Chennai, Kolkata, Mumbai, New Delhi"
    static std::string getTimezoneSelectionLabel(std::string_view zone,
                                                 const Clock& clock = systemClock());
    // "Asia/Kolkata - 03:15 PM"
    static std::string getTimezoneSelectionSubtitle(std::string_view zone,
                                                    const Clock& clock = systemClock());

    // The time now in the zone, with a PHP-style pattern; "" when nothing can be formatted.
    static std::string getTimeInTimezone(std::string_view zone, std::string_view pattern,
                                         const Clock& clock = systemClock());
    // The machine's date and time now, with a PHP-style pattern.
    static std::string getDateFormatExample(std::string_view pattern,
                                            const Clock& clock = systemClock());

    // Letter by letter: "d/m/Y" -> "dd/MM/yyyy", "h:i A" -> "hh:mm a".
    static std::string phpToIntlPattern(std::string_view pattern);
    // "d/m/Y" -> "DD/MM/YYYY", "g:i A T" -> "H:MM A TZ".
    static std::string toReadableDateTimeFormat(std::string_view pattern);

    // The patterns the settings offer, in their order.
    static std::span<const std::string_view> allowedDateFormats();
    static std::span<const std::string_view> allowedTimeFormats();
    // Whether the pattern, trimmed, is one of them.
    static bool isAllowedDateFormat(std::string_view pattern);
    static bool isAllowedTimeFormat(std::string_view pattern);

private:
    static const Clock& systemClock();
};

}  // namespace shelvora
