#include "core/reports/report_export_builder.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/reports/report_export_rows.h"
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

namespace {

std::mutex& pdfWriterMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const ReportExportPdfWriter>& registeredPdfWriter() {
    static std::shared_ptr<const ReportExportPdfWriter> writer;
    return writer;
}

}  // namespace

ReportExportPage reportExportPage(const Json& payload) {
    const Json& options = report_export::payloadOptions(payload);
    const std::string paper = report_export::memberText(options, "paper");
    ReportExportPage page;
    if (paper == "A3") {
        page.widthTwips = 16838;
        page.heightTwips = 23811;
        page.widthPt = 841.8897637795275;
        page.heightPt = 1190.551181102362;
    } else if (paper == "Letter") {
        page.widthTwips = 12240;
        page.heightTwips = 15840;
        page.widthPt = 612;
        page.heightPt = 792;
        page.marginPt = 72;
    }
    page.landscape = report_export::memberText(options, "orientation") == "landscape";
    if (page.landscape) {
        std::swap(page.widthTwips, page.heightTwips);
        std::swap(page.widthPt, page.heightPt);
    }
    return page;
}

void ReportExportBuilder::setPdfWriter(std::shared_ptr<const ReportExportPdfWriter> writer) {
    const std::lock_guard lock(pdfWriterMutex());
    registeredPdfWriter() = std::move(writer);
}

std::shared_ptr<const ReportExportPdfWriter> ReportExportBuilder::pdfWriter() {
    const std::lock_guard lock(pdfWriterMutex());
    return registeredPdfWriter();
}

std::string ReportExportPdfWriter::write(const ReportExportPayload& payload) const {
    ReportExportPayloadRows rows(payload);
    return write(payload, rows);
}

std::string ReportExportBuilder::generate(const ReportExportPayload& payload, std::string_view format) {
    ReportExportPayloadRows rows(payload);
    return generate(payload, format, rows);
}

std::string ReportExportBuilder::generate(const ReportExportPayload& payload, std::string_view format,
                                          ReportExportRows& rows) {
    if (format == "csv") return _csv(payload, rows);
    if (format == "word") return _docx(payload, rows);
    if (format == "pdf") {
        const auto writer = pdfWriter();
        // Writing a workbook under a PDF's name would give a file that no reader opens.
        if (!writer) throw std::runtime_error("No PDF writer is available for report exports.");
        return writer->write(payload, rows);
    }
    return _xlsx(payload, rows);
}

std::string reportExportPathWithExtension(std::string_view path, std::string_view extension) {
    const std::string suffix = "." + toLowerAscii(extension);
    std::string chosen(path);
    if (!endsWith(toLowerAscii(chosen), suffix)) chosen += suffix;
    return chosen;
}

}  // namespace shelvora
