#include "core/database/sqlite/modules/collection_items/organization_day.h"

#include <algorithm>

#include "core/utils/text.h"
#include "core/utils/timezone_utils.h"
#include "core/utils/checked_time.h"
#include "core/utils/zone_day.h"

namespace shelvora::collection {

std::string organizationTimeZoneId(sqlite::Connection& executor) {
    if (!executor.tableExists("library_info")) return "UTC";
    // Read at every scan and summary: the column from the schema the engine holds, not a read of it.
    if (!executor.columnInLoadedSchema("library_info", "timezone")) return "UTC";
    const auto row = executor.queryOneUntilWrite("SELECT timezone FROM library_info ORDER BY rowid LIMIT 1");
    const std::string zone = row && (*row)["timezone"].is_string() ? trim((*row)["timezone"].get<std::string>()) : "";
    return zone.empty() ? "UTC" : TimezoneUtils::normalizeTimezone(zone);
}

CalendarDate organizationDayAt(sqlite::Connection& executor, std::chrono::system_clock::time_point instant) {
    return calendarDayInZone(organizationTimeZoneId(executor), instant);
}

std::string organizationDateText(sqlite::Connection& executor, std::chrono::system_clock::time_point instant) {
    return calendarDayText(organizationDayAt(executor, instant));
}

std::string organizationDateOf(sqlite::Connection& executor, std::string_view stamp) {
    const auto instant = checked_time::parseIsoInstant(stamp);
    return instant ? organizationDateText(executor, *instant) : std::string(stamp.substr(0, 10));
}

std::string organizationDateOfStamp(std::string_view zoneId, std::string_view stamp) {
    const bool timed = stamp.size() > 11 && (stamp[10] == 'T' || stamp[10] == ' ');
    const std::string_view clock = timed ? stamp.substr(11) : std::string_view();
    const bool zoned = timed && (clock.back() == 'Z' || clock.back() == 'z' || clock.find_first_of("+-") != std::string_view::npos);
    if (zoned) {
        if (const auto instant = checked_time::parseIsoInstant(stamp)) return calendarDayText(calendarDayInZone(zoneId, *instant));
    }
    return std::string(stamp.substr(0, 10));
}

}  // namespace shelvora::collection
