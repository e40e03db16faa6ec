#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/calendar_date.h"

namespace shelvora::collection {

// The organization's time zone: library_info.timezone of its first row (a Windows-style or short
// name normalised to its IANA id), "UTC" when none is stored.
std::string organizationTimeZoneId(sqlite::Connection& executor);

// The calendar day that the organization's wall clock shows at the instant: the store's one way
// to "today" and every other day of an instant.
CalendarDate organizationDayAt(sqlite::Connection& executor, std::chrono::system_clock::time_point instant);
// The same day, "YYYY-MM-DD".
std::string organizationDateText(sqlite::Connection& executor, std::chrono::system_clock::time_point instant);
// The organization's day of a stored UTC time text; a text that is no time stays its first ten
// characters, as it was stored.
std::string organizationDateOf(sqlite::Connection& executor, std::string_view stamp);
// The same for many stamps with the zone read once (organizationTimeZoneId): a time in UTC or with
// an offset becomes the zone's day; a time without a zone was stamped by the wall clock of the
// desk and keeps its date, as does a text that is no time.
std::string organizationDateOfStamp(std::string_view zoneId, std::string_view stamp);

}  // namespace shelvora::collection
