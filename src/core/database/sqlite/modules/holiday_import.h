#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/utils/holiday_spreadsheet_parser.h"

// The reading rules of the holiday import, shared by OrganizationCalendarModule's preview and
// apply. Pure functions.
namespace shelvora::holiday_import {

// The organization's PHP-style date pattern in display letters, letter by letter: Y yyyy, y yy,
// m MM, n M, d dd, j d, M MMM, F MMMM, l EEEE, D EEE. Any other letter is quoted so it reads as
// itself; every other character is kept.
std::string phpDatePatternToIntl(std::string_view phpPattern);

// The date that `text` writes in the pattern, as "YYYY-MM-DD"; none for an empty text or one
// that formatting the date back would not give exactly (so padding, name case, separators and a
// weekday all have to fit, and 31/02 is refused). A two-digit year lands within 80 years before
// and 20 after `currentYear`; a pattern without a day gives the first of the month.
std::optional<std::string> parseImportedDate(std::string_view text, std::string_view phpPattern, int currentYear);

// The pieces of both reasons (split at ";", trimmed, empty ones dropped), first spelling kept of
// pieces equal ignoring letter case, joined with "; ".
std::string mergeHolidayReasons(std::optional<std::string_view> first, std::optional<std::string_view> second);

// Import rows from the list of maps a screen or the cloud sends: "row" read as an integer (else
// the position counted from 2), "date" and "reason" as trimmed text ("" when absent). Anything
// but a list gives no rows.
std::vector<HolidayRow> readHolidayImportRows(const nlohmann::json& rows);

}  // namespace shelvora::holiday_import
