#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <zip.h>

#include "core/reports/report_export_builder.h"
#include "core/reports/report_export_rows.h"
#include "core/utils/xlsx_reader.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Rows = std::vector<std::vector<std::string>>;

// Every part of a workbook, each checked to parse as XML.
struct Workbook {
    std::vector<std::string> names;
    std::map<std::string, std::string> parts;
    std::map<std::string, Rows> sheets;

    std::string workbookSheetName(std::size_t index) const {
        pugi::xml_document document;
        document.load_string(parts.at("xl/workbook.xml").c_str());
        return document.select_nodes("/workbook/sheets/sheet")[index].node().attribute("name").value();
    }
};

Workbook openWorkbook(const std::string& bytes) {
    Workbook workbook;
    XlsxReader reader(bytes);
    workbook.names = reader.fileEntryNames();
    for (const auto& name : workbook.names) {
        const auto text = reader.entryText(name);
        EXPECT_TRUE(text) << name;
        if (!text) continue;
        EXPECT_EQ(text->rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><", 0), 0u) << name;
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_string(text->c_str());
        EXPECT_TRUE(parsed) << name << ": " << parsed.description();
        workbook.parts[name] = *text;
        if (name.rfind("xl/worksheets/sheet", 0) == 0) workbook.sheets[name] = reader.sheetRows(name);
    }
    // Every entry is compressed.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr);
    if (archive) {
        for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
            zip_stat_t stat;
            zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat);
            EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE) << stat.name;
        }
        zip_close(archive);
    }
    return workbook;
}

Json chartSeries(Json data) { return Json::array({Json{{"name", "Loans"}, {"data", std::move(data)}}}); }

Json loansPayload() {
    return Json{
        {"title", "Loans & returns"},
        {"organization_name", "City Library"},
        {"library_name", "Central"},
        {"generated_at", "2026-03-05T09:30:00Z"},
        {"generated_by", "Ayesha Rahman"},
        {"applied", Json{{"search", "atlas"}}},
        {"columns",
         Json::array({Json{{"key", "title"}, {"label", "Title"}}, Json{{"key", "department"}, {"label", "Department"}},
                      Json{{"key", "fee_amount"}, {"label", "Fee"}}, Json{{"key", "due_date"}, {"label", "Due"}}})},
        {"kpis", Json::array({Json{{"key", "loans"}, {"label", "Loans"}, {"value", 7}},
                              Json{{"key", "fines"}, {"value_minor", 150}}})},
        {"chart",
         Json{{"type", "bar"},
              {"series", chartSeries(Json::array(
                             {Json{{"label", "Fiction"}, {"value", 12.5}}, Json{{"label", "Maps"}, {"value", "n/a"}},
                              Json{{"label", "Other"}, {"value", 7}}, Json{{"label", "Atlases"}, {"value", " 1.0 "}},
                              Json{{"label", "Far"}, {"value", "inf"}}, Json::object()}))}}},
        {"rows", Json::array({Json{{"title", "Fish & <Chips>"},
                                   {"department", "Science"},
                                   {"fee_amount", 1234},
                                   {"due_date", "2026-03-05"}},
                              Json{{"title", "  Spaced out  "}, {"department", ""}, {"fee_amount", "-5"}},
                              Json{{"title", "=HYPERLINK(\"x\")"}}})},
        {"options", Json{{"include_generated_by", true}}}};
}

TEST(ReportExportFilesTest, CsvHoldsTheQuotedTableAfterAByteOrderMark) {
    const Json payload{
        {"title", "=HYPERLINK(\"http://x\")"},
        {"columns", Json::array({Json{{"key", "a"}, {"label", "A \"1\""}}, Json{{"key", "b"}, {"label", "B"}},
                                 Json{{"key", "fee_amount"}}})},
        {"rows", Json::array({Json{{"a", "say \"hi\""}, {"b", "=1+1"}, {"fee_amount", -500}},
                              Json{{"a", "-500"}, {"b", "12.34"}, {"fee_amount", "x"}},
                              Json{{"a", "+1"}, {"b", "@SUM(A1)"}}, Json{{"a", "\t=1"}, {"b", nullptr}}})}};
    EXPECT_EQ(ReportExportBuilder::generate(payload, "csv"),
              "\xEF\xBB\xBF\"A \"\"1\"\"\",\"B\",\"\"\r\n"
              "\"say \"\"hi\"\"\",\"'=1+1\",\"-5.00\"\r\n"
              "\"-500\",\"12.34\",\"0.00\"\r\n"
              "\"'+1\",\"'@SUM(A1)\",\"\"\r\n"
              "\"'\t=1\",\"\",\"\"");

    Json headerOnly = payload;
    headerOnly["rows"] = Json::array();
    EXPECT_EQ(ReportExportBuilder::generate(headerOnly, "csv"), "\xEF\xBB\xBF\"A \"\"1\"\"\",\"B\",\"\"");
    headerOnly.erase("rows");
    EXPECT_EQ(ReportExportBuilder::generate(headerOnly, "csv"), "\xEF\xBB\xBF\"A \"\"1\"\"\",\"B\",\"\"");
    EXPECT_EQ(ReportExportBuilder::generate(Json::object(), "csv"), "\xEF\xBB\xBF");
}

TEST(ReportExportFilesTest, XlsxHoldsSummaryChartDataAndDetailSheetsInTheirOrder) {
    const Json payload = loansPayload();
    const Workbook workbook = openWorkbook(ReportExportBuilder::generate(payload, "excel"));
    EXPECT_EQ(workbook.names, (std::vector<std::string>{
                                  "[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                  "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/worksheets/sheet3.xml",
                                  "xl/worksheets/_rels/sheet2.xml.rels", "xl/drawings/drawing1.xml",
                                  "xl/drawings/_rels/drawing1.xml.rels", "xl/charts/chart1.xml"}));
    EXPECT_EQ(workbook.workbookSheetName(0), "Summary");
    EXPECT_EQ(workbook.workbookSheetName(1), "Chart data");
    EXPECT_EQ(workbook.workbookSheetName(2), "Detailed data");
    EXPECT_NE(workbook.parts.at("[Content_Types].xml").find("PartName=\"/xl/charts/chart1.xml\""), std::string::npos);

    EXPECT_EQ(workbook.sheets.at("xl/worksheets/sheet1.xml"), (Rows{{"Loans & returns"},
                                                                    {"Generated on", "05/03/2026 09:30 AM"},
                                                                    {"Organization", "City Library"},
                                                                    {"Library", "Central"},
                                                                    {"Generated by", "Ayesha Rahman"},
                                                                    {"Report details", "Search: atlas"},
                                                                    {},
                                                                    {"Summary:"},
                                                                    {"Loans", "7"},
                                                                    {"Fines", "1.50"}}));

    // The chart's values are number cells: what does not read as a finite number is 0.
    const std::string& chartSheet = workbook.parts.at("xl/worksheets/sheet2.xml");
    for (const char* cell : {"<c r=\"B2\"><v>12.5</v></c>", "<c r=\"B3\"><v>0</v></c>", "<c r=\"B4\"><v>7</v></c>",
                             "<c r=\"B5\"><v>1.0</v></c>", "<c r=\"B6\"><v>0</v></c>", "<c r=\"B7\"><v>0</v></c>",
                             "<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Value</t></is></c>",
                             "<drawing r:id=\"rId1\"/></worksheet>"}) {
        EXPECT_NE(chartSheet.find(cell), std::string::npos) << cell;
    }
    EXPECT_EQ(workbook.sheets.at("xl/worksheets/sheet2.xml")[6], (std::vector<std::string>{"", "0"}));
    const std::string& chart = workbook.parts.at("xl/charts/chart1.xml");
    EXPECT_NE(chart.find("<c:f>'Chart data'!$A$2:$A$7</c:f>"), std::string::npos);
    EXPECT_NE(chart.find("<c:f>'Chart data'!$B$2:$B$7</c:f>"), std::string::npos);
    EXPECT_NE(chart.find("<c:v>Loans &amp; returns</c:v>"), std::string::npos);
    EXPECT_NE(workbook.parts.at("xl/drawings/drawing1.xml").find("<xdr:cNvPr id=\"2\" name=\"Report chart\"/>"),
              std::string::npos);

    // Every sheet keeps its first row in view.
    for (const auto& [name, rows] : workbook.sheets) {
        EXPECT_NE(workbook.parts.at(name).find("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
                                               "state=\"frozen\"/>"),
                  std::string::npos)
            << name;
    }

    // The detail cells read back as the display rules show them (the reader trims, as imports
    // want); text stays text.
    const Rows& detail = workbook.sheets.at("xl/worksheets/sheet3.xml");
    ASSERT_EQ(detail.size(), 4u);
    EXPECT_EQ(detail[0], (std::vector<std::string>{"Title", "Department", "Fee", "Due"}));
    const auto columns = reportExportColumns(payload);
    for (std::size_t row = 0; row < 3; ++row) {
        const Json& values = payload["rows"][row];
        for (std::size_t column = 0; column < columns.size(); ++column) {
            const std::string& key = columns[column].key;
            EXPECT_EQ(detail[row + 1][column], trimUnicodeWhitespace(ReportExportBuilder::_displayValue(
                                                   payload, key, values.contains(key) ? values[key] : Json())))
                << row << " " << key;
        }
    }
    EXPECT_EQ(detail[1], (std::vector<std::string>{"Fish & <Chips>", "Science", "12.34", "05/03/2026"}));
    EXPECT_EQ(detail[2], (std::vector<std::string>{"Spaced out", "Unassigned", "-0.05", ""}));
    EXPECT_EQ(detail[3][0], "=HYPERLINK(\"x\")");
    const std::string& detailPart = workbook.parts.at("xl/worksheets/sheet3.xml");
    EXPECT_NE(detailPart.find(">Fish &amp; &lt;Chips&gt;</t>"), std::string::npos);
    pugi::xml_document sheet;
    sheet.load_string(detailPart.c_str());
    EXPECT_STREQ(sheet.select_node("//c[@r='A3']/is/t").node().text().get(), "  Spaced out  ");
    EXPECT_EQ(detailPart.find("<f>"), std::string::npos);
}

// A ledger export whose money columns and chart are declared money.
Json ledgerPayload() {
    return Json{{"title", "Ledger"},
                {"columns", Json::array({Json{{"key", "reference"}, {"label", "Reference"}},
                                         Json{{"key", "amount"}, {"label", "Amount"}, {"value_format", "currency_minor"}},
                                         Json{{"key", "count"}, {"label", "Count"}}})},
                {"chart", Json{{"type", "bar"},
                               {"value_format", "currency_minor"},
                               {"series", chartSeries(Json::array({Json{{"label", "Cash"}, {"value", 250075}}}))}}},
                {"rows", Json::array({Json{{"reference", "1001"}, {"amount", 0}, {"count", 2}},
                                      Json{{"reference", "1002"}, {"amount", -1250}, {"count", 1}},
                                      Json{{"reference", "1003"}, {"amount", 123456789012LL}, {"count", 3}}})}};
}

TEST(ReportExportFilesTest, DeclaredMoneyReadsInMajorUnitsInCsvAndXlsx) {
    const Json payload = ledgerPayload();
    EXPECT_EQ(ReportExportBuilder::generate(payload, "csv"),
              "\xEF\xBB\xBF\"Reference\",\"Amount\",\"Count\"\r\n"
              "\"1001\",\"0.00\",\"2\"\r\n"
              "\"1002\",\"-12.50\",\"1\"\r\n"
              "\"1003\",\"1234567890.12\",\"3\"");

    const Workbook workbook = openWorkbook(ReportExportBuilder::generate(payload, "excel"));
    EXPECT_EQ(workbook.sheets.at("xl/worksheets/sheet3.xml"),
              (Rows{{"Reference", "Amount", "Count"},
                    {"1001", "0.00", "2"},
                    {"1002", "-12.50", "1"},
                    {"1003", "1234567890.12", "3"}}));
    // The chart plots the money as it reads.
    EXPECT_NE(workbook.parts.at("xl/worksheets/sheet2.xml").find("<c r=\"B2\"><v>2500.75</v></c>"), std::string::npos);
}

TEST(ReportExportFilesTest, XlsxWithoutChartDataHasNoDrawingAndTheDetailSheetIsSecond) {
    for (const Json& chart : {Json{{"type", "bar"}, {"series", chartSeries(Json::array())}},
                              Json{{"type", "bar"}, {"series", Json::array()}}, Json()}) {
        Json payload = loansPayload();
        payload["chart"] = chart;
        const Workbook workbook = openWorkbook(ReportExportBuilder::generate(payload, "xlsx"));
        EXPECT_EQ(workbook.names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                                            "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml",
                                                            "xl/worksheets/sheet2.xml"}))
            << chart.dump();
        EXPECT_EQ(workbook.workbookSheetName(1), "Detailed data");
        EXPECT_EQ(workbook.parts.at("[Content_Types].xml").find("drawing"), std::string::npos);
        EXPECT_EQ(workbook.parts.at("xl/worksheets/sheet2.xml").find("<drawing"), std::string::npos);
        EXPECT_EQ(workbook.sheets.at("xl/worksheets/sheet2.xml").size(), 4u);
    }
}

TEST(ReportExportFilesTest, XlsxOptionsLeaveOutTheDetailSheetAndSummaryRows) {
    Json payload = loansPayload();
    payload["chart"] = nullptr;
    payload["options"] = Json{{"include_table", false}, {"include_summary", false}};
    const Workbook hidden = openWorkbook(ReportExportBuilder::generate(payload, "xlsx"));
    EXPECT_EQ(hidden.sheets.size(), 1u);
    EXPECT_EQ(hidden.sheets.at("xl/worksheets/sheet1.xml").back(),
              (std::vector<std::string>{"Report details", "Search: atlas"}));
    EXPECT_EQ(hidden.parts.at("xl/_rels/workbook.xml.rels").find("sheet2"), std::string::npos);

    payload["options"] = Json{{"include_filters", false}, {"include_generated_by", "yes"}};
    const Workbook plain = openWorkbook(ReportExportBuilder::generate(payload, "xlsx"));
    EXPECT_EQ(plain.sheets.at("xl/worksheets/sheet1.xml"), (Rows{{"Loans & returns"},
                                                                 {"Generated on", "05/03/2026 09:30 AM"},
                                                                 {"Organization", "City Library"},
                                                                 {"Library", "Central"},
                                                                 {},
                                                                 {"Summary:"},
                                                                 {"Loans", "7"},
                                                                 {"Fines", "1.50"}}));
}

TEST(ReportExportFilesTest, SheetNamesAreMadeAcceptableToTheWorkbook) {
    const std::string forty = "Circulation summary for all branches 2026";  // 41 characters
    const std::vector<std::tuple<std::string, std::size_t, std::string>> cases{
        {"Loans/Returns", 1, "Loans Returns"},
        {"[Final]", 2, "Final"},
        {"a\\/?b*:c", 1, "a b c"},
        {"/:*?", 3, "Sheet 3"},
        {forty, 1, forty.substr(0, 31)},
        {"'Quoted'", 1, "Quoted"},
        {"''", 2, "Sheet 2"},
        {"  Padded  ", 1, "Padded"},
        {std::string(30, 'a') + " 'x", 1, std::string(30, 'a')},
        {std::string(30, 'a') + "\xF0\x9F\x98\x80", 1, std::string(30, 'a')},
        {std::string(29, 'a') + "\xF0\x9F\x98\x80", 1, std::string(29, 'a') + "\xF0\x9F\x98\x80"},
    };
    for (const auto& [name, index, sheet] : cases)
        EXPECT_EQ(ReportExportBuilder::_sheetName(name, index), sheet) << name;

    // Names equal in their first 31 characters, a quote, a control character and an apostrophe;
    // the title, with a quote and a control character of its own, goes in a cell and the chart.
    Json payload = loansPayload();
    payload["title"] = "Loans \"2026\"\x02";
    payload["text"] = Json{
        {"summary", forty}, {"detailed_data", forty.substr(0, 31) + " and more"}, {"chart_data", "Bob's \"data\"\x01"}};
    const Workbook workbook = openWorkbook(ReportExportBuilder::generate(payload, "xlsx"));
    EXPECT_EQ(workbook.workbookSheetName(0), forty.substr(0, 31));
    EXPECT_EQ(workbook.workbookSheetName(1), "Bob's \"data\"\xEF\xBF\xBD");
    EXPECT_EQ(workbook.workbookSheetName(2), forty.substr(0, 27) + " (2)");
    EXPECT_NE(workbook.parts.at("xl/charts/chart1.xml").find("<c:f>'Bob&apos;&apos;s &quot;data&quot;"),
              std::string::npos);
    EXPECT_EQ(workbook.sheets.at("xl/worksheets/sheet1.xml")[0][0], "Loans \"2026\"\xEF\xBF\xBD");
    EXPECT_NE(workbook.parts.at("xl/charts/chart1.xml").find("<c:v>Loans &quot;2026&quot;\xEF\xBF\xBD</c:v>"),
              std::string::npos);
}

TEST(ReportExportFilesTest, WideTablesRunPastColumnZ) {
    Json columns = Json::array();
    Json row = Json::object();
    for (int i = 1; i <= 27; ++i) {
        columns.push_back(Json{{"key", "c" + std::to_string(i)}, {"label", "C" + std::to_string(i)}});
        row["c" + std::to_string(i)] = "v" + std::to_string(i);
    }
    const Json payload{{"columns", columns}, {"rows", Json::array({row})}};
    const Workbook workbook = openWorkbook(ReportExportBuilder::generate(payload, "xlsx"));
    const std::string& detail = workbook.parts.at("xl/worksheets/sheet2.xml");
    EXPECT_NE(detail.find("<c r=\"AA1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">C27</t>"), std::string::npos);
    EXPECT_NE(detail.find("<c r=\"AA2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">v27</t>"), std::string::npos);
    EXPECT_EQ(workbook.sheets.at("xl/worksheets/sheet2.xml")[1].back(), "v27");
}

TEST(ReportExportFilesTest, PiesAndDonutsAreDoughnutsAndEveryOtherChartIsColumns) {
    for (const std::string type : {"pie", "donut", "line", "bar", "funnel"}) {
        const std::string chart = ReportExportBuilder::_excelChartXml(3, "Chart data", "A < B", type);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(chart.c_str())) << type;
        const bool doughnut = type == "pie" || type == "donut";
        EXPECT_EQ(bool(document.select_node("//c:doughnutChart/c:holeSize[@val='55']")), doughnut) << type;
        EXPECT_EQ(bool(document.select_node("//c:barChart[c:barDir/@val='col'][c:grouping/@val='clustered']")),
                  !doughnut)
            << type;
        EXPECT_EQ(bool(document.select_node("//c:catAx")), !doughnut) << type;
        EXPECT_STREQ(document.select_node("//c:ser/c:tx/c:v").node().text().get(), "A < B");
        EXPECT_STREQ(document.select_node("//c:ser/c:val/c:numRef/c:f").node().text().get(), "'Chart data'!$B$2:$B$4");
    }
    Json payload = loansPayload();
    payload["chart"].erase("type");
    const Workbook workbook = openWorkbook(ReportExportBuilder::generate(payload, "xlsx"));
    EXPECT_NE(workbook.parts.at("xl/charts/chart1.xml").find("<c:barChart>"), std::string::npos);
}

// "pdf" goes to the registered writer; without one it fails rather than writing a workbook.
TEST(ReportExportFilesTest, PdfIsHandedToTheRegisteredWriter) {
    struct RecordingWriter final : ReportExportPdfWriter {
        mutable std::vector<std::string> titles;
        mutable std::size_t rows = 0;
        using ReportExportPdfWriter::write;
        std::string write(const Json& payload, ReportExportRows& given) const override {
            titles.push_back(payload.value("title", ""));
            rows = given.size();
            return "%PDF-recorded";
        }
    };
    const auto previous = ReportExportBuilder::pdfWriter();
    ReportExportBuilder::setPdfWriter(nullptr);
    EXPECT_THROW(ReportExportBuilder::generate(loansPayload(), "pdf"), std::runtime_error);
    auto writer = std::make_shared<RecordingWriter>();
    ReportExportBuilder::setPdfWriter(writer);
    EXPECT_EQ(ReportExportBuilder::generate(loansPayload(), "pdf"), "%PDF-recorded");
    EXPECT_EQ(writer->titles, std::vector<std::string>{"Loans & returns"});
    EXPECT_EQ(writer->rows, loansPayload()["rows"].size()) << "the payload's own rows";
    // The format names are exact: "PDF" is not one of them and writes a workbook.
    EXPECT_EQ(ReportExportBuilder::generate(loansPayload(), "PDF").rfind("PK", 0), 0u);
    ReportExportBuilder::setPdfWriter(previous);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
