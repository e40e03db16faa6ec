#include "core/reports/report_export_builder.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

// The sheet of an XLSX export (sheet names have a 31-character limit and forbidden characters,
// so the title is not used).
constexpr std::string_view kReportExportSheet = "Report";

}  // namespace

std::vector<ReportExportColumn> reportExportColumns(const Json& payload) {
    std::vector<ReportExportColumn> columns;
    const auto list = payload.find("columns");
    if (list == payload.end() || !list->is_array()) return columns;
    for (const auto& column : *list) {
        if (!column.is_object()) continue;
        const auto key = column.find("key");
        if (key == column.end() || !key->is_string()) continue;
        const auto label = column.find("label");
        columns.push_back({key->get<std::string>(),
                           label != column.end() && label->is_string() ? label->get<std::string>() : key->get<std::string>()});
    }
    return columns;
}

std::string reportExportCellText(const Json& row, const std::string& key) {
    if (!row.is_object()) return {};
    const auto value = row.find(key);
    if (value == row.end() || value->is_null()) return {};
    if (value->is_string()) return value->get<std::string>();
    return value->dump(-1, ' ', false, Json::error_handler_t::replace);
}

SpreadsheetTable reportExportTable(const Json& payload) {
    const auto columns = reportExportColumns(payload);
    SpreadsheetTable table;
    std::vector<std::string> header;
    header.reserve(columns.size());
    for (const auto& column : columns) header.push_back(column.label);
    table.push_back(std::move(header));
    const auto rows = payload.find("rows");
    if (rows == payload.end() || !rows->is_array()) return table;
    table.reserve(rows->size() + 1);
    for (const auto& row : *rows) {
        std::vector<std::string> cells;
        cells.reserve(columns.size());
        for (const auto& column : columns) cells.push_back(reportExportCellText(row, column.key));
        table.push_back(std::move(cells));
    }
    return table;
}

std::string ReportExportBuilder::generate(const Json& payload, std::string_view format) {
    if (format == "pdf") throw std::invalid_argument("A PDF report is drawn by the printing layer.");
    const SpreadsheetTable table = reportExportTable(payload);
    if (format == "csv") return spreadsheetCsv(table, CsvQuoting::Always);
    return spreadsheetXlsx(table, kReportExportSheet);
}

std::string reportExportPathWithExtension(std::string_view path, std::string_view extension) {
    const std::string suffix = "." + toLowerAscii(extension);
    std::string chosen(path);
    if (!endsWith(toLowerAscii(chosen), suffix)) chosen += suffix;
    return chosen;
}

}  // namespace shelvora
