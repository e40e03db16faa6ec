#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/modules/members/member_values.h"
#include "core/utils/calendar_date.h"

// Calendar dates of the member store: typed dates in the organization's date format, the
// organization's "today", and day arithmetic on calendar days (never on 24-hour steps).
namespace shelvora::members {

// The organization's date pattern: library_info.date_format of its first row, else
// tenants.date_format, else "d/m/Y".
std::string organizationDateFormat(sqlite::Connection& db);

// A date typed in the pattern's letters (Y, y, M, m, n, d, j), or nothing; a day or month out of
// range gives nothing.
std::optional<CalendarDate> parseDateByPattern(std::string_view text, std::string_view pattern);

// An internal date as it is; a date in the pattern as "YYYY-MM-DD"; anything else nothing.
std::optional<std::string> normalizeDateValue(std::string_view text, std::string_view pattern);

// The field values with the member type's enabled date fields in internal form (typed values
// that do not read stay as typed). enabledFields are member_type_fields rows.
Json normalizeDateFieldValues(sqlite::Connection& db, const std::vector<sqlite::Row>& enabledFields,
                              const Json& fieldValues);

// "YYYY-MM-DD".
std::string formatCalendarDate(const CalendarDate& date);
// The calendar date at the start of the text ("YYYY-MM-DD", optionally followed by a time).
std::optional<CalendarDate> readCalendarDate(std::string_view text);
// The date plus the number of calendar days.
CalendarDate addCalendarDays(const CalendarDate& date, long long days);
bool isBefore(const CalendarDate& a, const CalendarDate& b);

// The organization's calendar day at the instant (its time zone, ICU).
CalendarDate organizationToday(sqlite::Connection& db, std::chrono::system_clock::time_point now);

}  // namespace shelvora::members
