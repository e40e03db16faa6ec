#pragma once

#include <chrono>
#include <string>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/calendar_date.h"

namespace shelvora::collection {

// The organization's time zone: library_info.timezone of its first row (a Windows-style or short
// name normalised to its IANA id), "UTC" when none is stored.
std::string organizationTimeZoneId(sqlite::Connection& executor);

// The calendar day that the organization's wall clock shows at the instant.
CalendarDate organizationDayAt(sqlite::Connection& executor, std::chrono::system_clock::time_point instant);

}  // namespace shelvora::collection
