// The XLSX form of a report export: a summary sheet, the chart's data with its chart, and the
// detail table. Every text is an inline string, so no cell can run as a formula.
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

// Fast to write and still a fraction of the text's size.
constexpr int kDeflateLevel = 1;

void appendTextCell(std::string& out, std::string_view reference, std::string_view text) {
    out += "<c r=\"";
    out += reference;
    out += "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    out += escapeXmlText(text);
    out += "</t></is></c>";
}

void appendNumberCell(std::string& out, std::string_view reference, std::string_view text) {
    out += "<c r=\"";
    out += reference;
    out += "\"><v>";
    out += numberCellValue(text);
    out += "</v></c>";
}

// One row of text cells, the second one a number when asked; an empty row keeps both tags.
void appendRow(std::string& out, std::size_t number, const std::vector<std::string>& cells,
               bool secondIsNumber = false) {
    const std::string row = std::to_string(number);
    out += "<row r=\"" + row + "\">";
    for (std::size_t column = 0; column < cells.size(); ++column) {
        const std::string reference = spreadsheetColumnLetters(column + 1) + row;
        if (secondIsNumber && column == 1) {
            appendNumberCell(out, reference, cells[column]);
        } else {
            appendTextCell(out, reference, cells[column]);
        }
    }
    out += "</row>";
}

std::string worksheetStart() {
    std::string text(kXmlDeclaration);
    text += "<worksheet xmlns=\"";
    text += kSpreadsheetNamespace;
    text += "\" xmlns:r=\"";
    text += kRelationshipsNamespace;
    // The first row of every sheet stays in view.
    text +=
        "\"><sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
        "activePane=\"bottomLeft\" "
        "state=\"frozen\"/></sheetView></sheetViews><sheetData>";
    return text;
}

std::string worksheetEnd(bool drawing) {
    return drawing ? "</sheetData><drawing r:id=\"rId1\"/></worksheet>" : "</sheetData></worksheet>";
}

SpreadsheetTable summaryRows(const ReportExportPayload& payload) {
    const Json& options = payloadOptions(payload);
    const auto text = [&](std::string_view key) { return ReportExportBuilder::_text(payload, key); };
    SpreadsheetTable rows;
    rows.push_back({givenText(payload, "title").value_or("Report")});
    const Json* generatedAt = given(payload, "generated_at");
    rows.push_back({text("generated_on"),
                    ReportExportBuilder::_displayValue(payload, "generated_at", generatedAt ? *generatedAt : Json())});
    if (const std::string name = memberText(payload, "organization_name"); !name.empty())
        rows.push_back({text("organization"), name});
    if (const std::string name = memberText(payload, "library_name"); !name.empty())
        rows.push_back({text("library"), name});
    if (const auto by = shownGeneratedBy(payload)) rows.push_back({text("generated_by"), *by});
    if (optionNotFalse(options, "include_filters")) {
        rows.push_back({text("report_details"), ReportExportBuilder::_details(payload)});
    }
    if (optionNotFalse(options, "include_summary")) {
        rows.emplace_back();
        rows.push_back({text("summary") + ":"});
        if (const Json* kpis = given(payload, "kpis"); kpis && kpis->is_array()) {
            for (const auto& kpi : *kpis) {
                rows.push_back({kpiLabel(kpi), ReportExportBuilder::_kpiValue(kpi, memberText(payload, "locale"))});
            }
        }
    }
    return rows;
}

std::string smallSheet(const SpreadsheetTable& rows, bool chartData) {
    std::string text = worksheetStart();
    for (std::size_t index = 0; index < rows.size(); ++index)
        appendRow(text, index + 1, rows[index], chartData && index > 0);
    text += worksheetEnd(chartData);
    return text;
}

// The detail sheet, written a row at a time while it is compressed: a large report's sheet text
// is many times the size of the file.
ZipEntryPieces detailSheetPieces(const ReportExportPayload& payload, ReportExportRows& rows) {
    struct Detail {
        std::vector<ReportExportColumn> columns;
        std::vector<std::string> letters;
        ReportExportRows& rows;
    };
    auto detail = std::make_shared<Detail>(Detail{reportExportColumns(payload), {}, rows});
    for (std::size_t column = 1; column <= detail->columns.size(); ++column) {
        detail->letters.push_back(spreadsheetColumnLetters(column));
    }
    const std::size_t rowCount = rows.size();
    return [detail, rowCount](std::size_t index, std::string& out) {
        if (index == 0) {
            // Counted once for the archive's sizes, then written.
            report_export_progress::startWriting(static_cast<long long>(rowCount), 2);
            out += worksheetStart();
            std::vector<std::string> labels;
            for (const auto& column : detail->columns) labels.push_back(column.label);
            appendRow(out, 1, labels);
            return true;
        }
        if (index <= rowCount) {
            report_export_progress::rowsWritten(static_cast<long long>(index));
            const std::vector<std::string>& cells = detail->rows.row(index - 1);
            const std::string number = std::to_string(index + 1);
            out += "<row r=\"" + number + "\">";
            for (std::size_t column = 0; column < detail->columns.size() && column < cells.size(); ++column) {
                appendTextCell(out, detail->letters[column] + number, cells[column]);
            }
            out += "</row>";
            return true;
        }
        if (index == rowCount + 1) {
            out += worksheetEnd(false);
            return true;
        }
        return false;
    };
}

std::string reportWorkbook(const Json& payload, ReportExportRows& rows) {
    using Builder = ReportExportBuilder;
    const Json& options = payloadOptions(payload);
    const Json* points = chartPoints(payload);
    const bool detail = optionNotFalse(options, "include_table");

    std::vector<std::string> names{Builder::_text(payload, "summary")};
    SpreadsheetTable chartRows;
    if (points) {
        names.push_back(Builder::_text(payload, "chart_data"));
        chartRows.push_back({Builder::_text(payload, "label"), Builder::_text(payload, "value")});
        for (const auto& point : *points) {
            chartRows.push_back({chartLabelText(payload, point), chartValueText(payload, point)});
        }
    }
    if (detail) names.push_back(Builder::_text(payload, "detailed_data"));
    const std::vector<std::string> sheetNames = workbookSheetNames(names);

    const auto entry = [](std::string name, std::string content) {
        return ZipMemoryEntry{std::move(name), std::move(content), true, kDeflateLevel, {}};
    };
    std::vector<ZipMemoryEntry> entries;
    entries.push_back(entry("[Content_Types].xml", contentTypesPart(sheetNames.size(), points != nullptr)));
    entries.push_back(entry("_rels/.rels", packageRelationshipsPart()));
    entries.push_back(entry("xl/workbook.xml", workbookPart(sheetNames)));
    entries.push_back(entry("xl/_rels/workbook.xml.rels", workbookRelationshipsPart(sheetNames.size())));
    entries.push_back(entry("xl/worksheets/sheet1.xml", smallSheet(summaryRows(payload), false)));
    if (points) entries.push_back(entry("xl/worksheets/sheet2.xml", smallSheet(chartRows, true)));
    if (detail) {
        entries.push_back(entry("xl/worksheets/sheet" + std::to_string(sheetNames.size()) + ".xml", {}));
        entries.back().pieces = detailSheetPieces(payload, rows);
    }
    if (points) {
        std::string sheetName = sheetNames[1];
        for (std::size_t at = sheetName.find('\''); at != std::string::npos; at = sheetName.find('\'', at + 2)) {
            sheetName.insert(at, 1, '\'');
        }
        const Json* chart = given(payload, "chart");
        entries.push_back(entry("xl/worksheets/_rels/sheet2.xml.rels", sheetDrawingRelationshipsPart()));
        entries.push_back(entry("xl/drawings/drawing1.xml", drawingPart()));
        entries.push_back(entry("xl/drawings/_rels/drawing1.xml.rels", drawingRelationshipsPart()));
        entries.push_back(
            entry("xl/charts/chart1.xml",
                  Builder::_excelChartXml(points->size(), sheetName, givenText(payload, "title").value_or("Report"),
                                          givenText(*chart, "type").value_or("bar"))));
    }
    return writeZipInMemory(entries);
}

}  // namespace

}  // namespace report_export

std::string ReportExportBuilder::_xlsx(const ReportExportPayload& payload, ReportExportRows& rows) {
    return report_export::reportWorkbook(payload, rows);
}

}  // namespace shelvora
