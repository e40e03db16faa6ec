// The CSV form of a report export: the column labels and the rows only, every field quoted.
#include "core/reports/report_export_builder.h"
#include "core/reports/report_export_progress.h"
#include "core/reports/report_export_values.h"

namespace shelvora {

using Json = nlohmann::ordered_json;

std::string ReportExportBuilder::_csv(const ReportExportPayload& payload) {
    const auto columns = reportExportColumns(payload);
    const report_export::CellDisplay display(payload);
    // Cells that would start a formula carry a leading "'" (see spreadsheetCsvCell): a title
    // typed by the public must not run when a clerk opens the file.
    std::string csv = "\xEF\xBB\xBF";
    for (std::size_t index = 0; index < columns.size(); ++index) {
        if (index > 0) csv += ',';
        csv += spreadsheetCsvCell(columns[index].label, CsvQuoting::Always);
    }
    const Json* rows = report_export::given(payload, "rows");
    if (!rows || !rows->is_array()) return csv;
    const Json none;
    report_export_progress::startWriting(static_cast<long long>(rows->size()));
    long long written = 0;
    for (const auto& row : *rows) {
        report_export_progress::rowsWritten(++written);
        csv += "\r\n";
        for (std::size_t index = 0; index < columns.size(); ++index) {
            if (index > 0) csv += ',';
            const Json* value = report_export::given(row, columns[index].key);
            csv += spreadsheetCsvCell(display.text(columns[index].key, value ? *value : none), CsvQuoting::Always);
        }
    }
    return csv;
}

}  // namespace shelvora
