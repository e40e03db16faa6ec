#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/utils/date_pattern.h"

// Reading an uploaded holiday list (CSV or XLSX) into plain rows, and the XLSX template offered
// for download. Pure functions: they keep no state and touch no file.
namespace shelvora {

struct HolidayRow {
    // Position among the file's raw rows counted from 1, the header being 1. Rows a workbook
    // leaves out and blank CSV lines are not counted.
    int row = 0;
    std::string date;    // trimmed, possibly empty
    std::string reason;  // trimmed, possibly empty

    // {"row": ..., "date": ..., "reason": ...}
    nlohmann::ordered_json toJson() const;

    bool operator==(const HolidayRow&) const = default;
};

// The holiday rows of a file, by its name's extension ("csv" or "xlsx", any letter case). The
// first row is the header: the leftmost of "date", "holiday date", "day" (letter case, blanks and
// punctuation ignored) is the date column, the leftmost of "reason", "description", "note",
// "holiday reason" the reason column. Rows with neither a date nor a reason are left out.
// Workbook cells styled as dates are written with `dateFormat`, a PHP-style pattern.
//
// Throws FormatError "Use a CSV or XLSX file." for any other extension, "A date column is
// required." without a date header, and the reader's error (XlsxReadError, or FormatError for
// CSV) for a file that cannot be read.
std::vector<HolidayRow> parseHolidaySpreadsheetRows(std::string_view fileName,
                                                    std::string_view bytes,
                                                    std::string_view dateFormat);

// The bytes of the template workbook: one sheet "Holidays" with the header "date", "reason" and
// the sample row, all cells inline text (so the sample date reads back as written).
std::string buildHolidayTemplateXlsx(std::string_view sampleDate, std::string_view sampleReason);

// The date in UTC written with a PHP-style pattern. Only Y y m n d j M F l D are letters, names
// are English, and every other character is copied (there is no escape character).
std::string holidayTemplateDate(date_pattern::Moment date, std::string_view pattern);

}  // namespace shelvora
