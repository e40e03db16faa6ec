// The DOCX form of a report export: title, description, the details table, the summary, the
// chart's data and the detail table in one WordprocessingML body, in the word processor's
// default style.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/reports/report_export_builder.h"
#include "core/reports/report_export_progress.h"
#include "core/reports/report_export_rows.h"
#include "core/reports/report_export_values.h"
#include "core/reports/report_export_xlsx_parts.h"
#include "core/utils/xml_text_escape.h"
#include "core/utils/zip_memory_writer.h"

namespace shelvora {

using Json = nlohmann::ordered_json;

namespace report_export {

namespace {

constexpr int kDocxDeflateLevel = 1;
constexpr std::string_view kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

void appendParagraph(std::string& out, std::string_view text, bool bold) {
    out += "<w:p><w:pPr><w:spacing w:before=\"120\" w:after=\"80\"/></w:pPr><w:r><w:rPr>";
    if (bold) out += "<w:b/>";
    out += "</w:rPr><w:t xml:space=\"preserve\">";
    out += escapeXmlText(text);
    out += "</w:t></w:r></w:p>";
}

// The table's properties and column grid; word processors refuse a table without its grid.
void appendTableStart(std::string& out, std::size_t columns) {
    out += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>";
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        out += "<w:";
        out += side;
        out += " w:val=\"single\" w:sz=\"4\" w:color=\"CBD5E1\"/>";
    }
    out += "</w:tblBorders><w:tblLayout w:type=\"autofit\"/></w:tblPr><w:tblGrid>";
    for (std::size_t column = 0; column < columns; ++column) out += "<w:gridCol/>";
    out += "</w:tblGrid>";
}

void appendTableRow(std::string& out, const std::vector<std::string>& cells, bool header) {
    out += "<w:tr>";
    for (const auto& cell : cells) {
        out += header ? "<w:tc><w:tcPr><w:shd w:val=\"clear\" w:fill=\"E2E8F0\"/></w:tcPr><w:p><w:r><w:rPr><w:b/>"
                      : "<w:tc><w:tcPr></w:tcPr><w:p><w:r><w:rPr>";
        out += "</w:rPr><w:t xml:space=\"preserve\">";
        out += escapeXmlText(cell);
        out += "</w:t></w:r></w:p></w:tc>";
    }
    out += "</w:tr>";
}

// Nothing at all for no rows.
void appendTable(std::string& out, const SpreadsheetTable& rows, bool header) {
    if (rows.empty()) return;
    std::size_t columns = 0;
    for (const auto& row : rows) columns = std::max(columns, row.size());
    appendTableStart(out, columns);
    for (std::size_t index = 0; index < rows.size(); ++index) appendTableRow(out, rows[index], header && index == 0);
    out += "</w:tbl>";
}

SpreadsheetTable detailsRows(const ReportExportPayload& payload) {
    using Builder = ReportExportBuilder;
    const Json& options = payloadOptions(payload);
    SpreadsheetTable rows;
    if (const std::string name = memberText(payload, "organization_name"); !name.empty())
        rows.push_back({Builder::_text(payload, "organization"), name});
    if (const std::string name = memberText(payload, "library_name"); !name.empty())
        rows.push_back({Builder::_text(payload, "library"), name});
    const Json* generatedAt = given(payload, "generated_at");
    rows.push_back({Builder::_text(payload, "generated_on"),
                    Builder::_displayValue(payload, "generated_at", generatedAt ? *generatedAt : Json())});
    if (const auto by = shownGeneratedBy(payload)) rows.push_back({Builder::_text(payload, "generated_by"), *by});
    if (optionNotFalse(options, "include_filters"))
        rows.push_back({Builder::_text(payload, "report_details"), Builder::_details(payload)});
    return rows;
}

// Everything of the body before the detail table.
std::string bodyStart(const ReportExportPayload& payload) {
    using Builder = ReportExportBuilder;
    const Json& options = payloadOptions(payload);
    std::string out(kXmlDeclaration);
    out += "<w:document xmlns:w=\"";
    out += kWordNamespace;
    out += "\"><w:body>";
    appendParagraph(out, givenText(payload, "title").value_or("Report"), true);
    if (const std::string description = memberText(payload, "description"); !description.empty())
        appendParagraph(out, description, false);
    appendTable(out, detailsRows(payload), false);

    const Json* kpis = given(payload, "kpis");
    if (optionNotFalse(options, "include_summary") && kpis && kpis->is_array() && !kpis->empty()) {
        appendParagraph(out, Builder::_text(payload, "summary"), true);
        SpreadsheetTable rows;
        for (const auto& kpi : *kpis) {
            rows.push_back({kpiLabel(kpi), Builder::_kpiValue(kpi, memberText(payload, "locale"))});
        }
        appendTable(out, rows, false);
    }

    const Json* points = chartPoints(payload);
    if (optionNotFalse(options, "include_chart") && points) {
        appendParagraph(out, Builder::_text(payload, "chart_data"), true);
        SpreadsheetTable rows{{Builder::_text(payload, "label"), Builder::_text(payload, "value")}};
        for (const auto& point : *points)
            rows.push_back({chartLabelText(payload, point), chartValueText(payload, point)});
        appendTable(out, rows, true);
    }
    return out;
}

std::string bodyEnd(const ReportExportPayload& payload) {
    const ReportExportPage page = reportExportPage(payload);
    std::string out = "<w:sectPr><w:pgSz w:w=\"" + std::to_string(page.widthTwips) + "\" w:h=\"" +
                      std::to_string(page.heightTwips) + "\"";
    if (page.landscape) out += " w:orient=\"landscape\"";
    out += "/><w:pgMar w:top=\"720\" w:right=\"720\" w:bottom=\"720\" w:left=\"720\"/></w:sectPr></w:body></w:document>";
    return out;
}

// The document part, written a row at a time while it is compressed: a large report's text is
// many times the size of the file.
ZipEntryPieces documentPieces(const ReportExportPayload& payload, ReportExportRows& rows) {
    struct Document {
        const ReportExportPayload& payload;
        std::vector<ReportExportColumn> columns;
        ReportExportRows& rows;
    };
    auto document = std::make_shared<Document>(Document{payload, {}, rows});
    if (optionNotFalse(payloadOptions(payload), "include_table")) document->columns = reportExportColumns(payload);
    const bool table = !document->columns.empty();
    const std::size_t rowCount = table ? rows.size() : 0;
    // Piece 0: the body up to the detail table; 1: its heading and header row; then one piece
    // per row; then the table's end and the section properties.
    return [document, table, rowCount](std::size_t index, std::string& out) {
        if (index == 0) {
            // Counted once for the archive's sizes, then written.
            report_export_progress::startWriting(static_cast<long long>(rowCount), 2);
            out += bodyStart(document->payload);
            return true;
        }
        if (!table) {
            if (index > 1) return false;
            out += bodyEnd(document->payload);
            return true;
        }
        if (index == 1) {
            appendParagraph(out, ReportExportBuilder::_text(document->payload, "detailed_data"), true);
            std::vector<std::string> labels;
            for (const auto& column : document->columns) labels.push_back(column.label);
            appendTableStart(out, labels.size());
            appendTableRow(out, labels, true);
            return true;
        }
        if (index < rowCount + 2) {
            report_export_progress::rowsWritten(static_cast<long long>(index - 1));
            appendTableRow(out, document->rows.row(index - 2), false);
            return true;
        }
        if (index == rowCount + 2) {
            out += "</w:tbl>";
            out += bodyEnd(document->payload);
            return true;
        }
        return false;
    };
}

std::string contentTypes() {
    std::string out(kXmlDeclaration);
    out +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    return out;
}

std::string packageRelationships() {
    std::string out(kXmlDeclaration);
    out +=
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    return out;
}

}  // namespace

}  // namespace report_export

std::string ReportExportBuilder::_docx(const ReportExportPayload& payload, ReportExportRows& rows) {
    using namespace report_export;
    std::vector<ZipMemoryEntry> entries;
    entries.push_back({"[Content_Types].xml", contentTypes(), true, kDocxDeflateLevel, {}});
    entries.push_back({"_rels/.rels", packageRelationships(), true, kDocxDeflateLevel, {}});
    entries.push_back({"word/document.xml", {}, true, kDocxDeflateLevel, documentPieces(payload, rows)});
    return writeZipInMemory(entries);
}

}  // namespace shelvora
