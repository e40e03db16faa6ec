#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/utils/spreadsheet_writers.h"

// The report export contract shared by the screens that export a table: a payload map
// {"title", "columns": [{"key", "label"}], "rows", "row_count", "text", "options"} becomes the
// bytes of a CSV or XLSX file here; the PDF form is drawn by the printing layer from the same
// table. Cells are always text: a value that starts a formula is guarded in CSV, and XLSX holds
// inline strings only, so imported titles or vendors can never run as formulas.
namespace shelvora {

// The payload's "columns" as (key, label) pairs, in order; entries without a text key are left out.
struct ReportExportColumn {
    std::string key;
    std::string label;
};
std::vector<ReportExportColumn> reportExportColumns(const nlohmann::ordered_json& payload);

// The text of one value: strings as they are, numbers and booleans as written in JSON, null or
// absent as empty, lists and maps as compact JSON.
std::string reportExportCellText(const nlohmann::ordered_json& row, const std::string& key);

// Row 0 the column labels, then one row per entry of "rows" in order.
SpreadsheetTable reportExportTable(const nlohmann::ordered_json& payload);

class ReportExportBuilder {
public:
    // "csv": UTF-8 with a byte-order mark, every cell quoted, lines joined by CR LF; "xlsx" (and
    // any other format except "pdf"): an XLSX workbook of text cells. "pdf" is refused here
    // (std::invalid_argument): it needs the printing layer.
    static std::string generate(const nlohmann::ordered_json& payload, std::string_view format);
};

// The chosen path with "." and the extension appended unless it already ends with them in any
// letter case ("register.CSV" stays as it is).
std::string reportExportPathWithExtension(std::string_view path, std::string_view extension);

}  // namespace shelvora
