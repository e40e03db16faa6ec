#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <zip.h>

#include "core/reports/report_export_builder.h"
#include "core/utils/xlsx_reader.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// The parts of a DOCX package, each checked to begin with the XML declaration and to parse.
struct WordDocument {
    std::vector<std::string> names;
    std::string documentXml;
    pugi::xml_document document;

    pugi::xml_node body() const { return document.child("w:document").child("w:body"); }
    // The texts of the body's headings and tables, in order: "P:text" for a paragraph and
    // "T:rows" for a table.
    std::vector<std::string> outline() const {
        std::vector<std::string> items;
        for (const pugi::xml_node node : body().children()) {
            const std::string name = node.name();
            if (name == "w:p") items.push_back("P:" + std::string(node.select_node(".//w:t").node().text().get()));
            if (name == "w:tbl") items.push_back("T:" + std::to_string(node.select_nodes("w:tr").size()));
        }
        return items;
    }
    // Every cell text of the body's `index`th table, row by row.
    std::vector<std::vector<std::string>> table(std::size_t index) const {
        std::vector<std::vector<std::string>> rows;
        const pugi::xml_node tableNode = body().select_nodes("w:tbl")[index].node();
        for (const pugi::xml_node row : tableNode.children("w:tr")) {
            rows.emplace_back();
            for (const pugi::xml_node cell : row.children("w:tc"))
                rows.back().push_back(cell.select_node(".//w:t").node().text().get());
        }
        return rows;
    }
};

WordDocument openDocx(const std::string& bytes) {
    WordDocument word;
    XlsxReader reader(bytes);
    word.names = reader.fileEntryNames();
    for (const auto& name : word.names) {
        const auto text = reader.entryText(name);
        EXPECT_TRUE(text) << name;
        if (!text) continue;
        EXPECT_EQ(text->rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><", 0), 0u) << name;
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(text->c_str())) << name;
        if (name == "word/document.xml") {
            word.documentXml = *text;
            // Blanks inside a text are kept as they are.
            word.document.load_string(text->c_str(), pugi::parse_default | pugi::parse_ws_pcdata);
        }
    }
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
    return word;
}

Json reportPayload() {
    return Json{
        {"title", "Loans & returns"},
        {"description", "Weekly loans"},
        {"organization_name", "City Library"},
        {"library_name", "Central"},
        {"generated_at", "2026-03-05T09:30:00Z"},
        {"generated_by", "Ayesha Rahman"},
        {"applied", Json{{"search", "atlas"}}},
        {"columns", Json::array({Json{{"key", "title"}, {"label", "Title"}}, Json{{"key", "fee_amount"}, {"label", "Fee"}}})},
        {"kpis", Json::array({Json{{"key", "loans"}, {"label", "Loans"}, {"value", 7}},
                              Json{{"key", "active_members"}, {"value", 3}}})},
        {"chart", Json{{"type", "bar"},
                       {"series", Json::array({Json{{"name", "Loans"},
                                                    {"data", Json::array({Json{{"label", "Fiction"}, {"value", 12}},
                                                                          Json::object()})}}})}}},
        {"rows", Json::array({Json{{"title", "Fish <Chips>"}, {"fee_amount", 1234}},
                              Json{{"title", "  Spaced out  "}, {"fee_amount", "-5"}}})},
        {"options", Json{{"include_generated_by", true}}}};
}

TEST(ReportExportDocxTest, ThreePartsHoldTheReportInItsOrder) {
    const WordDocument word = openDocx(ReportExportBuilder::generate(reportPayload(), "word"));
    EXPECT_EQ(word.names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml"}));
    EXPECT_EQ(word.outline(), (std::vector<std::string>{"P:Loans & returns", "P:Weekly loans", "T:5", "P:Summary", "T:2",
                                                        "P:Chart data", "T:3", "P:Detailed data", "T:3"}));
    EXPECT_EQ(std::string(word.body().last_child().name()), "w:sectPr");
    const auto details = word.table(0);
    ASSERT_EQ(details.size(), 5u);
    EXPECT_EQ(details[0], (std::vector<std::string>{"Organization", "City Library"}));
    EXPECT_EQ(details[1], (std::vector<std::string>{"Library", "Central"}));
    EXPECT_EQ(details[2][0], "Generated on");
    EXPECT_EQ(details[3], (std::vector<std::string>{"Generated by", "Ayesha Rahman"}));
    EXPECT_EQ(details[4][0], "Report details");
    EXPECT_EQ(word.table(1), (std::vector<std::vector<std::string>>{{"Loans", "7"}, {"Active Members", "3"}}));
    EXPECT_EQ(word.table(2), (std::vector<std::vector<std::string>>{{"Label", "Value"}, {"Fiction", "12"}, {"", "0"}}));
    EXPECT_EQ(word.table(3), (std::vector<std::vector<std::string>>{
                                 {"Title", "Fee"}, {"Fish <Chips>", "12.34"}, {"  Spaced out  ", "-0.05"}}));

    // Titles are bold, the description is not; header rows are shaded and bold, other cells bare.
    const pugi::xml_node title = word.body().first_child();
    EXPECT_TRUE(title.select_node("w:r/w:rPr/w:b"));
    EXPECT_EQ(std::string(title.child("w:pPr").child("w:spacing").attribute("w:before").value()), "120");
    EXPECT_FALSE(title.next_sibling().select_node("w:r/w:rPr/w:b"));
    const pugi::xml_node chartHeader = word.body().select_nodes("w:tbl")[2].node().child("w:tr");
    EXPECT_EQ(std::string(chartHeader.select_node("w:tc/w:tcPr/w:shd").node().attribute("w:fill").value()), "E2E8F0");
    EXPECT_TRUE(chartHeader.select_node("w:tc/w:p/w:r/w:rPr/w:b"));
    EXPECT_FALSE(word.body().select_nodes("w:tbl")[0].node().select_node(".//w:shd"));
    EXPECT_EQ(word.body().select_nodes("w:tbl/w:tblPr/w:tblBorders/w:insideV[@w:color='CBD5E1']").size(), 4u);

    // Property elements always have an end tag; the others are written short.
    const std::string& xml = word.documentXml;
    EXPECT_NE(xml.find("<w:rPr></w:rPr>"), std::string::npos);
    EXPECT_NE(xml.find("<w:tcPr></w:tcPr>"), std::string::npos);
    for (const char* shortForm : {"<w:rPr/>", "<w:tcPr/>", "<w:b></w:b>", "<w:spacing w:before=\"120\" w:after=\"80\"></"})
        EXPECT_EQ(xml.find(shortForm), std::string::npos) << shortForm;
    EXPECT_NE(xml.find("<w:t xml:space=\"preserve\">Fish &lt;Chips&gt;</w:t>"), std::string::npos);
    EXPECT_NE(xml.find("<w:t xml:space=\"preserve\">  Spaced out  </w:t>"), std::string::npos);
}

TEST(ReportExportDocxTest, DeclaredMoneyReadsInMajorUnits) {
    Json payload = reportPayload();
    payload["columns"] = Json::array({Json{{"key", "title"}, {"label", "Title"}},
                                      Json{{"key", "balance"}, {"label", "Balance"}, {"value_format", "currency_minor"}}});
    payload["rows"] = Json::array({Json{{"title", "Refund"}, {"balance", -1250}}, Json{{"title", "Paid"}, {"balance", 0}},
                                   Json{{"title", "Grant"}, {"balance", 123456789012LL}}});
    payload["chart"]["value_format"] = "currency_minor";
    const WordDocument word = openDocx(ReportExportBuilder::generate(payload, "word"));
    const std::size_t tables = word.body().select_nodes("w:tbl").size();
    ASSERT_GE(tables, 2u);
    // The chart data, then the detail table.
    EXPECT_EQ(word.table(tables - 2)[1], (std::vector<std::string>{"Fiction", "0.12"}));
    EXPECT_EQ(word.table(tables - 1), (std::vector<std::vector<std::string>>{{"Title", "Balance"},
                                                                             {"Refund", "-12.50"},
                                                                             {"Paid", "0.00"},
                                                                             {"Grant", "1234567890.12"}}));
}

TEST(ReportExportDocxTest, PaperAndOrientationSetThePage) {
    struct Case {
        Json options;
        const char* width;
        const char* height;
        bool landscape;
    };
    const std::vector<Case> cases{
        {Json::object(), "11906", "16838", false},
        {Json{{"paper", "Letter"}, {"orientation", "landscape"}}, "15840", "12240", true},
        {Json{{"paper", "Letter"}}, "12240", "15840", false},
        {Json{{"paper", "A3"}, {"orientation", "portrait"}}, "16838", "23811", false},
        {Json{{"paper", "A3"}, {"orientation", "landscape"}}, "23811", "16838", true},
        {Json{{"paper", "Legal"}, {"orientation", "Landscape"}}, "11906", "16838", false},
        {Json{{"paper", 3}}, "11906", "16838", false},
    };
    for (const Case& test : cases) {
        Json payload{{"title", "Pages"}, {"options", test.options}};
        const WordDocument word = openDocx(ReportExportBuilder::generate(payload, "word"));
        const pugi::xml_node section = word.body().child("w:sectPr");
        const pugi::xml_node size = section.child("w:pgSz");
        EXPECT_EQ(std::string(size.attribute("w:w").value()), test.width) << test.options.dump();
        EXPECT_EQ(std::string(size.attribute("w:h").value()), test.height) << test.options.dump();
        EXPECT_EQ(std::string(size.attribute("w:orient").value()), test.landscape ? "landscape" : "")
            << test.options.dump();
        const pugi::xml_node margins = section.child("w:pgMar");
        for (const char* side : {"w:top", "w:right", "w:bottom", "w:left"})
            EXPECT_EQ(std::string(margins.attribute(side).value()), "720");
    }
}

TEST(ReportExportDocxTest, OptionsAndMissingDataLeaveOutTheirSections) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::vector<std::string> outline;
    };
    const std::vector<Case> cases{
        {"no kpis", [](Json& p) { p.erase("kpis"); },
         {"P:Loans & returns", "P:Weekly loans", "T:5", "P:Chart data", "T:3", "P:Detailed data", "T:3"}},
        {"summary off", [](Json& p) { p["options"]["include_summary"] = false; },
         {"P:Loans & returns", "P:Weekly loans", "T:5", "P:Chart data", "T:3", "P:Detailed data", "T:3"}},
        {"chart off", [](Json& p) { p["options"]["include_chart"] = false; },
         {"P:Loans & returns", "P:Weekly loans", "T:5", "P:Summary", "T:2", "P:Detailed data", "T:3"}},
        {"no chart data", [](Json& p) { p["chart"]["series"][0]["data"] = Json::array(); },
         {"P:Loans & returns", "P:Weekly loans", "T:5", "P:Summary", "T:2", "P:Detailed data", "T:3"}},
        {"table off", [](Json& p) { p["options"]["include_table"] = false; },
         {"P:Loans & returns", "P:Weekly loans", "T:5", "P:Summary", "T:2", "P:Chart data", "T:3"}},
        {"no columns", [](Json& p) { p["columns"] = Json::array(); },
         {"P:Loans & returns", "P:Weekly loans", "T:5", "P:Summary", "T:2", "P:Chart data", "T:3"}},
        {"no rows keeps the header", [](Json& p) { p.erase("rows"); },
         {"P:Loans & returns", "P:Weekly loans", "T:5", "P:Summary", "T:2", "P:Chart data", "T:3", "P:Detailed data",
          "T:1"}},
        {"filters off, no names, generated by off",
         [](Json& p) {
             p.erase("organization_name");
             p["library_name"] = "";
             p.erase("description");
             p["options"] = Json{{"include_filters", false}, {"include_summary", false}, {"include_chart", false},
                                 {"include_table", false}};
         },
         {"P:Loans & returns", "T:1"}},
        {"bare payload", [](Json& p) { p = Json::object(); }, {"P:Report", "T:2"}},
    };
    for (const Case& test : cases) {
        Json payload = reportPayload();
        test.change(payload);
        const WordDocument word = openDocx(ReportExportBuilder::generate(payload, "word"));
        EXPECT_EQ(word.outline(), test.outline) << test.name;
        // The details table always holds the generated-on row.
        EXPECT_EQ(word.table(0)[word.table(0).size() > 2 ? 2 : 0][0], "Generated on") << test.name;
    }
}

TEST(ReportExportDocxTest, UnfitTextStaysReadableInTheDocument) {
    Json payload = reportPayload();
    payload["title"] = "تقرير الإعارة \"الأسبوعي\"";
    payload["rows"] = Json::array({Json{{"title", std::string("Bell\x07 'tower' \"east\"")}, {"fee_amount", 0}},
                                   Json{{"title", "রবীন্দ্রনাথ"}, {"fee_amount", Json()}}});
    payload["localized_labels"] = Json{{"title", "العنوان"}};
    const WordDocument word = openDocx(ReportExportBuilder::generate(payload, "word"));
    EXPECT_EQ(word.outline().front(), "P:تقرير الإعارة \"الأسبوعي\"");
    const auto detail = word.table(3);
    ASSERT_EQ(detail.size(), 3u);
    EXPECT_EQ(detail[1][0], "Bell\xEF\xBF\xBD 'tower' \"east\"");
    EXPECT_EQ(detail[2][0], "রবীন্দ্রনাথ");
    EXPECT_EQ(word.documentXml.find('\x07'), std::string::npos);
}

TEST(ReportExportDocxTest, EveryRowOfALongReportIsWritten) {
    Json payload{{"columns", Json::array({Json{{"key", "n"}, {"label", "Number"}}})}, {"rows", Json::array()}};
    for (int index = 1; index <= 1234; ++index) payload["rows"].push_back(Json{{"n", index}});
    const WordDocument word = openDocx(ReportExportBuilder::generate(payload, "word"));
    const auto detail = word.table(1);
    ASSERT_EQ(detail.size(), 1235u);
    EXPECT_EQ(detail[1][0], "1");
    EXPECT_EQ(detail[1234][0], "1234");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
