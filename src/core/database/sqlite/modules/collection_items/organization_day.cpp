#include "core/database/sqlite/modules/collection_items/organization_day.h"

#include <algorithm>

#include "core/utils/text.h"
#include "core/utils/timezone_utils.h"
#include "core/utils/zone_time.h"

namespace shelvora::collection {

std::string organizationTimeZoneId(sqlite::Connection& executor) {
    if (!executor.tableExists("library_info")) return "UTC";
    // Read at every scan and summary: the column from the schema the engine holds, not a read of it.
    if (!executor.columnInLoadedSchema("library_info", "timezone")) return "UTC";
    const auto row = executor.queryOne("SELECT timezone FROM library_info ORDER BY rowid LIMIT 1");
    const std::string zone = row && (*row)["timezone"].is_string() ? trim((*row)["timezone"].get<std::string>()) : "";
    return zone.empty() ? "UTC" : TimezoneUtils::normalizeTimezone(zone);
}

CalendarDate organizationDayAt(sqlite::Connection& executor, std::chrono::system_clock::time_point instant) {
    auto zone = zone_time::createZone(organizationTimeZoneId(executor));
    if (!zone) zone = zone_time::createZone("UTC");
    const auto moment = std::chrono::time_point_cast<std::chrono::microseconds>(instant);
    const auto fields = zone_time::fieldsAt(*zone, date_pattern::Moment{moment.time_since_epoch()});
    return {fields.year, fields.month, fields.day};
}

}  // namespace shelvora::collection
