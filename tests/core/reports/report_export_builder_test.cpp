#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "core/reports/report_export_builder.h"
#include "core/utils/xlsx_reader.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

Json reportPayload() {
    return Json{{"title", "Register"},
                {"columns", Json::array({Json{{"key", "accessionNumber"}, {"label", "Accession"}},
                                         Json{{"key", "title"}, {"label", "Catalog Title"}},
                                         Json{{"key", "price"}, {"label", "Price"}}})},
                {"rows", Json::array({Json{{"accessionNumber", "=1+1"}, {"title", "Say \"hi\", now"}, {"price", 12}},
                                      Json{{"accessionNumber", "-"}, {"title", "@SUM(A1)"}},
                                      Json{{"accessionNumber", "+7"}, {"title", "সূচি"}, {"price", nullptr}}})},
                {"row_count", 3},
                {"text", Json::object()},
                {"options", Json::object()}};
}

TEST(ReportExportBuilderTest, CsvQuotesEveryCellAndGuardsFormulas) {
    const std::string csv = ReportExportBuilder::generate(reportPayload(), "csv");
    EXPECT_EQ(csv,
              "\xEF\xBB\xBF\"Accession\",\"Catalog Title\",\"Price\"\r\n"
              "\"'=1+1\",\"Say \"\"hi\"\", now\",\"12\"\r\n"
              "\"-\",\"'@SUM(A1)\",\"\"\r\n"
              "\"'+7\",\"সূচি\",\"\"");
}

TEST(ReportExportBuilderTest, XlsxOpensWithASummaryAndHoldsTheRegisterAsTextCells) {
    const std::string bytes = ReportExportBuilder::generate(reportPayload(), "xlsx");
    XlsxReader reader(bytes);
    EXPECT_EQ(reader.sheetRows(reader.firstSheetPath()),
              (std::vector<std::vector<std::string>>{
                  {"Register"}, {"Generated on", ""}, {"Report details", "No filters applied"}, {}, {"Summary:"}}));
    const auto rows = reader.sheetRows("xl/worksheets/sheet2.xml");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Accession", "Catalog Title", "Price"}));
    EXPECT_EQ(rows[1][0], "=1+1");
    EXPECT_EQ(rows[1][2], "12");
    EXPECT_EQ(rows[3][1], "সূচি");
    const auto sheet = reader.entryText("xl/worksheets/sheet2.xml");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->find("<f>"), std::string::npos);
    EXPECT_NE(sheet->find("inlineStr"), std::string::npos);
}

TEST(ReportExportBuilderTest, MissingExtensionIsAppendedInAnyLetterCase) {
    EXPECT_EQ(reportExportPathWithExtension("/tmp/register", "csv"), "/tmp/register.csv");
    EXPECT_EQ(reportExportPathWithExtension("/tmp/register.CSV", "csv"), "/tmp/register.CSV");
    EXPECT_EQ(reportExportPathWithExtension("/tmp/register.csv.txt", "csv"), "/tmp/register.csv.txt.csv");
    EXPECT_EQ(reportExportPathWithExtension("/tmp/r.xlsx", "xlsx"), "/tmp/r.xlsx");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
