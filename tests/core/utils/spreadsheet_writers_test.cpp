#include <gtest/gtest.h>

#include <zip.h>

#include "core/utils/spreadsheet_writers.h"
#include "core/utils/xlsx_reader.h"
#include "core/utils/xlsx_test_archive.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::unzip;

const SpreadsheetTable kTricky{
    {"Name", "Note"},
    {"a,b", "line\nbreak"},
    {"say \"hi\"", "=cmd|'/c calc'!A1"},
    {"+880 1711", "@SUM(A1)"},
    {"-", "bell\x07here"},
    {"plain", "<b>&'"},
};

std::string entryNamed(const std::string& bytes, const std::string& name) {
    for (const auto& [entry, content] : unzip(bytes)) {
        if (entry == name) return content;
    }
    return "<missing>";
}

TEST(SpreadsheetWritersTest, ColumnLettersCountInBijectiveBase26) {
    const std::vector<std::pair<std::size_t, std::string>> cases{
        {1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
    for (const auto& [column, letters] : cases) EXPECT_EQ(spreadsheetColumnLetters(column), letters) << column;
}

TEST(SpreadsheetWritersTest, CsvCellsAreQuotedAndFormulaStartsGuarded) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"letters", "letters"},
        {"a,b", "\"a,b\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"=cmd", "'=cmd"},
        {"+880", "'+880"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=a,b", "\"'=a,b\""},
        {"+1", "'+1"},
        {"\t=1", "'\t=1"},
        {"\r=1", "\"'\r=1\""},
        {"-1.", "'-1."},
        {"-.5", "'-.5"},
        {"-500", "-500"},
        {"-12.34", "-12.34"},
        {"12.34", "12.34"},
        {"-", "-"},
        {" -12", "' -12"},
        {"  =SUM(A1)", "'  =SUM(A1)"},
        {" plain", " plain"},
        {"   ", "   "},
        {"", ""},
    };
    for (const auto& [text, cell] : cases) EXPECT_EQ(spreadsheetCsvCell(text), cell) << text;
    // Added after the cells before it and always quoted, as a report's CSV line is written.
    for (const auto& [text, cell] : cases) {
        std::string line = "\"a\",";
        appendSpreadsheetCsvCell(line, text, CsvQuoting::Always);
        const std::string quoted = cell.starts_with('"') ? cell : "\"" + cell + "\"";
        EXPECT_EQ(line, "\"a\"," + quoted) << text;
    }
}

TEST(SpreadsheetWritersTest, CsvStartsWithByteOrderMarkAndJoinsRowsWithCrLf) {
    const std::string csv = spreadsheetCsv({{"a", "b"}, {"c", "d"}});
    EXPECT_EQ(csv, "\xEF\xBB\xBF" "a,b\r\nc,d");
}

TEST(SpreadsheetWritersTest, Xml2003WritesStringCellsEscapedWithoutControlCharacters) {
    const std::string xml = spreadsheetXml2003(kTricky, "Members");
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n", 0), 0u);
    EXPECT_NE(xml.find("<Worksheet ss:Name=\"Members\"><Table><Row><Cell><Data ss:Type=\"String\">Name</Data>"),
              std::string::npos);
    EXPECT_NE(xml.find(">say &quot;hi&quot;<"), std::string::npos);
    EXPECT_NE(xml.find(">line\nbreak<"), std::string::npos);
    EXPECT_NE(xml.find(">a,b<"), std::string::npos);
    EXPECT_NE(xml.find(">=cmd|&apos;/c calc&apos;!A1<"), std::string::npos);
    EXPECT_NE(xml.find(">&lt;b&gt;&amp;&apos;<"), std::string::npos);
    EXPECT_NE(xml.find(">bellhere<"), std::string::npos);
    EXPECT_EQ(xml.find("Formula"), std::string::npos);
    EXPECT_EQ(xml.substr(xml.size() - 24), "</Worksheet>\n</Workbook>");
}

TEST(SpreadsheetWritersTest, XlsxHoldsInlineTextCellsThatReadBack) {
    const std::string bytes = spreadsheetXlsx(kTricky, "Members");
    std::vector<std::string> names;
    for (const auto& [name, content] : unzip(bytes)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                               "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml"}));
    const std::string sheet = entryNamed(bytes, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(sheet.find("<f>"), std::string::npos);
    EXPECT_NE(sheet.find("<c r=\"B3\" t=\"inlineStr\"><is><t>=cmd|&apos;/c calc&apos;!A1</t></is></c>"),
              std::string::npos);
    EXPECT_NE(entryNamed(bytes, "xl/workbook.xml").find("<sheet name=\"Members\" sheetId=\"1\" r:id=\"rId1\"/>"),
              std::string::npos);

    XlsxReader reader(bytes);
    const auto rows = reader.firstSheetRows();
    ASSERT_EQ(rows.size(), kTricky.size());
    EXPECT_EQ(rows[1][1], "line\nbreak");
    EXPECT_EQ(rows[2][0], "say \"hi\"");
    EXPECT_EQ(rows[4][1], "bellhere");
}

TEST(SpreadsheetWritersTest, XlsxCellReferencesPassColumnZ) {
    SpreadsheetTable wide(1);
    for (int i = 1; i <= 53; ++i) wide[0].push_back("c" + std::to_string(i));
    const std::string sheet = entryNamed(spreadsheetXlsx(wide, "Members"), "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<c r=\"AB1\" t=\"inlineStr\"><is><t>c28</t>"), std::string::npos);
    EXPECT_NE(sheet.find("<c r=\"BA1\" t=\"inlineStr\"><is><t>c53</t>"), std::string::npos);
}

TEST(SpreadsheetWritersTest, OdsStoresMimetypeFirstAndStringCells) {
    const std::string bytes = spreadsheetOds(kTricky, "Members");
    const auto entries = unzip(bytes);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, "mimetype");
    EXPECT_EQ(entries[0].second, "application/vnd.oasis.opendocument.spreadsheet");
    EXPECT_EQ(entries[1].first, "META-INF/manifest.xml");
    EXPECT_EQ(entries[2].first, "content.xml");
    // The mimetype entry must be stored, not compressed, at the start of the archive.
    EXPECT_EQ(bytes.substr(30, 8), "mimetype");
    EXPECT_EQ(bytes.substr(38, 46), "application/vnd.oasis.opendocument.spreadsheet");
    const std::string& content = entries[2].second;
    EXPECT_NE(content.find("<table:table table:name=\"Members\">"), std::string::npos);
    EXPECT_NE(content.find("<table:table-cell office:value-type=\"string\"><text:p>@SUM(A1)</text:p>"),
              std::string::npos);
    EXPECT_EQ(content.find("formula"), std::string::npos);
    EXPECT_EQ(content.find('\x07'), std::string::npos);
}

TEST(SpreadsheetWritersTest, ArchiveEntriesCarryMode0644) {
    const std::string bytes = spreadsheetOds({{"a"}}, "Members");
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    for (zip_uint64_t i = 0; i < 3; ++i) {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        ASSERT_EQ(zip_file_get_external_attributes(archive, i, 0, &system, &attributes), 0);
        EXPECT_EQ(system, ZIP_OPSYS_UNIX);
        EXPECT_EQ((attributes >> 16) & 0777, 0644u);
    }
    zip_close(archive);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
