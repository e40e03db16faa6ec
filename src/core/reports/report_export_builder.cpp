#include "core/reports/report_export_builder.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/reports/report_export_values.h"
#include "core/utils/text.h"

namespace shelvora {

using Json = nlohmann::ordered_json;

std::vector<ReportExportColumn> reportExportColumns(const Json& payload) {
    std::vector<ReportExportColumn> columns;
    const Json* list = report_export::given(payload, "columns");
    if (!list || !list->is_array()) return columns;
    columns.reserve(list->size());
    for (const auto& column : *list) {
        columns.push_back({report_export::memberText(column, "key"), report_export::memberText(column, "label")});
    }
    return columns;
}

std::string reportExportCellText(const Json& row, const std::string& key) {
    const Json* value = report_export::given(row, key);
    return value ? report_export::textOf(*value) : std::string();
}

SpreadsheetTable reportExportTable(const Json& payload) {
    const auto columns = reportExportColumns(payload);
    const report_export::CellDisplay display(payload);
    SpreadsheetTable table;
    std::vector<std::string> header;
    header.reserve(columns.size());
    for (const auto& column : columns) header.push_back(column.label);
    table.push_back(std::move(header));
    const Json* rows = report_export::given(payload, "rows");
    if (!rows || !rows->is_array()) return table;
    table.reserve(rows->size() + 1);
    const Json none;
    for (const auto& row : *rows) {
        std::vector<std::string> cells;
        cells.reserve(columns.size());
        for (const auto& column : columns) {
            const Json* value = report_export::given(row, column.key);
            cells.push_back(display.text(column.key, value ? *value : none));
        }
        table.push_back(std::move(cells));
    }
    return table;
}

std::string ReportExportBuilder::generate(const ReportExportPayload& payload, std::string_view format) {
    if (format == "csv") return _csv(payload);
    // The document formats are drawn elsewhere; writing a workbook under their name would give
    // a file that its program cannot open.
    if (format == "pdf" || format == "word") {
        throw std::invalid_argument("The " + std::string(format) + " report format is not written by this builder.");
    }
    return _xlsx(payload);
}

std::string reportExportPathWithExtension(std::string_view path, std::string_view extension) {
    const std::string suffix = "." + toLowerAscii(extension);
    std::string chosen(path);
    if (!endsWith(toLowerAscii(chosen), suffix)) chosen += suffix;
    return chosen;
}

}  // namespace shelvora
