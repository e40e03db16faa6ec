#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/domain/scheduled_reporting/scheduled_reporting_exception.h"

namespace shelvora {

// The calendar arithmetic of scheduled reports. Occurrences are wall-clock times in the schedule's
// zone ("time" "HH:MM" daily, on "weekday" 1 = Monday ... 7 = Sunday, or on "monthDay" 1 to 31,
// clamped to the month's last day), answered as UTC instants. A local day is the UTC midnight of
// that date, so day steps are exact 24-hour steps. An unknown zone name fails with
// UnknownTimeZoneError; nothing is cached between calls.
class ScheduledReportRecurrence {
public:
    using Instant = std::chrono::system_clock::time_point;
    using Day = std::chrono::sys_days;

    struct Catchup {
        Instant occurrence;  // the latest occurrence in [dueAt, now], else dueAt itself
        int missedWindows = 0;
        Instant next;  // the first occurrence after now
    };

    // The first occurrence strictly after `from`; "scheduled_invalid_recurrence" when none falls
    // within 370 days.
    static Instant next(const nlohmann::ordered_json& recurrence, std::string_view timeZone, Instant from);
    static Catchup catchup(const nlohmann::ordered_json& recurrence, std::string_view timeZone, Instant dueAt,
                           Instant now);
    // {"date_preset": "custom", "date_from", "date_to"} for the occurrence's local day; a fixed
    // policy's dates unchanged. "scheduled_invalid_period" for an unknown rolling preset.
    static nlohmann::ordered_json period(const nlohmann::ordered_json& policy, std::string_view timeZone,
                                         Instant occurrence);

    // The instant at which the zone's wall clock shows `time` on `day`: the earliest instant that
    // shows it when it occurs twice; moved forward by the gap when the clocks skip it.
    static Instant wall(Day day, std::string_view time, std::string_view timeZone);
    static bool matches(Day day, const nlohmann::ordered_json& recurrence);
    // The local calendar day of the instant in the zone.
    static Day localDay(Instant instant, std::string_view timeZone);
};

// Any value as a string-keyed map: a copy of an object, the decoding of JSON text (an object, else
// empty; text that is not JSON throws the decoder's error), otherwise empty.
nlohmann::ordered_json scheduledMap(const nlohmann::ordered_json& value);
// A list's elements in text form, distinct, in ascending text order (not trimmed); else empty.
std::vector<std::string> scheduledIds(const nlohmann::ordered_json& value);
// "YYYY-MM-DD" of the day.
std::string scheduledDate(std::chrono::sys_days day);

}  // namespace shelvora
