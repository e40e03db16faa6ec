// The CSV form of a report export: the column labels and the rows only, every field quoted.
#include "core/reports/report_export_builder.h"
#include "core/reports/report_export_progress.h"
#include "core/reports/report_export_rows.h"
#include "core/utils/spreadsheet_writers.h"

namespace shelvora {

// Cells that would start a formula carry a leading "'" (see spreadsheetCsvCell): a title typed by
// the public must not run when a clerk opens the file.
void ReportExportBuilder::_appendCsvLine(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t index = 0; index < cells.size(); ++index) {
        if (index > 0) out += ',';
        appendSpreadsheetCsvCell(out, cells[index], CsvQuoting::Always);
    }
}

std::string ReportExportBuilder::_csvStart(const ReportExportPayload& payload) {
    std::vector<std::string> labels;
    for (const auto& column : reportExportColumns(payload)) labels.push_back(column.label);
    std::string csv = "\xEF\xBB\xBF";
    _appendCsvLine(csv, labels);
    return csv;
}

std::string ReportExportBuilder::_csv(const ReportExportPayload& payload, ReportExportRows& rows) {
    std::string csv = _csvStart(payload);
    report_export_progress::startWriting(static_cast<long long>(rows.size()));
    for (std::size_t index = 0; index < rows.size(); ++index) {
        report_export_progress::rowsWritten(static_cast<long long>(index + 1));
        csv += "\r\n";
        _appendCsvLine(csv, rows.row(index));
    }
    return csv;
}

}  // namespace shelvora
