#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/errors/errors.h"
#include "core/utils/spreadsheet_writers.h"
#include "core/utils/xlsx_reader.h"
#include "core/utils/xlsx_test_archive.h"
#include "features/collection_manager/data/collection_import_archives.h"
#include "features/collection_manager/data/collection_import_file_reader.h"
#include "support/fixture_files.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::sharedStringsXml;
using testing::sheetXml;
using testing::stylesXml;
using testing::zipOf;

std::string dumpRows(const CollectionImportRows& rows) {
    Json list = Json::array();
    for (const auto& row : rows) list.push_back(row);
    return list.dump();
}

std::string failureOf(std::string_view name, std::string_view bytes) {
    try {
        parseCollectionImportRows(name, bytes);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

TEST(CollectionImportFileReaderTest, TheReaderIsChosenByExtension) {
    EXPECT_EQ(dumpRows(parseCollectionImportRows("Books.CSV", "Title\nDune\n")), R"([{"Title":"Dune"}])");
    for (const char* name : {"books.xls", "books", "books.txt"}) {
        EXPECT_EQ(failureOf(name, "Title\nDune"), kCollectionImportUnsupportedFile) << name;
    }
    EXPECT_EQ(collectionImportFileKind("archive.tar.ODS"), "ods");
}

TEST(CollectionImportFileReaderTest, JsonRowsAreObjectsOfAnArrayOrOfRows) {
    EXPECT_EQ(dumpRows(parseCollectionImportRows("a.json", R"([{"Title":"A","Copies":2},{"Title":"B"},3])")),
              R"([{"Title":"A","Copies":2},{"Title":"B"}])");
    EXPECT_EQ(dumpRows(parseCollectionImportRows("a.json", R"({"rows":[{"b":1,"a":null}]})")), R"([{"b":1,"a":null}])");
    for (const char* shape : {R"({"rows":{}})", R"({"items":[]})", "3"}) {
        EXPECT_EQ(failureOf("a.json", shape), kCollectionImportJsonWithoutRows) << shape;
    }
    EXPECT_THAT(failureOf("a.json", "[{"), HasSubstr("not valid"));
    // Deep nesting is refused before parsing; brackets inside strings do not count.
    EXPECT_THAT(failureOf("a.json", std::string(100'000, '[') + std::string(100'000, ']')), HasSubstr("nested too deeply"));
    const std::string quoted = "[{\"Title\":\"" + std::string(200, '[') + "\"}]";
    EXPECT_EQ(parseCollectionImportRows("a.json", quoted).size(), 1u);
    EXPECT_EQ(dumpRows(parseCollectionImportRows("a.json", "[{\"Title\":\"A\xff\"}]")), "[{\"Title\":\"A\xEF\xBF\xBD\"}]");
}

TEST(CollectionImportFileReaderTest, CsvDelimitersQuotesAndRecords) {
    struct Case {
        std::string name;
        std::string text;
        std::string rows;
    };
    const std::vector<Case> cases = {
        {"semicolons win over a quoted comma", "Title;Author\n\"Dune, Part 1\";Herbert\n\"Emma\";Austen\n",
         R"([{"Title":"Dune, Part 1","Author":"Herbert"},{"Title":"Emma","Author":"Austen"}])"},
        {"sep line", "sep=|\nTitle|Author\nA,B|C\n", R"([{"Title":"A,B","Author":"C"}])"},
        {"empty sep line stays a record", "sep=\nTitle\nA\n", R"([{"sep=":"Title"},{"sep=":"A"}])"},
        {"delimiter-only and blank lines", "Title,Author\n,\n\r\nA,B\r\n", R"([{"Title":"A","Author":"B"}])"},
        {"short and long records", "A,B\n1\n1,2,3\n", R"([{"A":"1","B":""},{"A":"1","B":"2"}])"},
        {"spaces make a row", "A,B\n , \n", R"([{"A":" ","B":" "}])"},
        {"byte-order mark, CR endings, repeated header", "\xEF\xBB\xBF" "A,A, \rx,y,z\r",
         R"([{"A":"y","":"z"}])"},
        {"quotes", "A,B\n\"say \"\"hi\"\"\",\"a\"b\"\n\"multi\nline\",x\"y\n",
         R"([{"A":"say \"hi\"","B":"a\"b"},{"A":"multi\nline","B":"x\"y"}])"},
        {"unclosed quote runs to the end", "A\n\"open,\nstill", R"([{"A":"open,\nstill"}])"},
        {"tabs", "A\tB\n1\t2\n", R"([{"A":"1","B":"2"}])"},
    };
    for (const auto& c : cases) EXPECT_EQ(dumpRows(parseCsvCollectionImportRows(c.text)), c.rows) << c.name;
    EXPECT_THAT(parseCsvCollectionImportRows(""), IsEmpty());
}

TEST(CollectionImportFileReaderTest, WorkbooksTheProjectWritesReadBack) {
    const SpreadsheetTable table = {{"Title", "ISBN", "Copies"}, {"Dune", "9780000000002", "2"}, {"", "", ""},
                                    {"Emma", "", "1"}};
    const std::string expected =
        R"([{"Title":"Dune","ISBN":"9780000000002","Copies":"2"},{"Title":"Emma","ISBN":"","Copies":"1"}])";
    EXPECT_EQ(dumpRows(parseCollectionImportRows("books.xlsx", spreadsheetXlsx(table, "Books"))), expected);
    EXPECT_EQ(dumpRows(parseCollectionImportRows("books.ods", spreadsheetOds(table, "Books"))), expected);
}

TEST(CollectionImportFileReaderTest, XlsxCellsFollowReferencesTypesAndDateStyles) {
    const std::string rows =
        "<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c><c t=\"s\"><v>3</v></c></row>"
        "<row><c r=\"a2\" t=\"inlineStr\"><is><r><t>Du</t></r><r><t>ne </t></r></is></c><c r=\"C2\" t=\"b\"><v>1</v></c>"
        "<c t=\"s\"><v>99</v></c></row>"
        "<row><c s=\"1\"><v>45292.75</v></c><c s=\"2\"><v>45292</v></c><c s=\"3\"><v>45292</v></c><c t=\"b\"><v>0</v></c></row>";
    const std::string workbook = zipOf({{"xl/sharedStrings.xml", sharedStringsXml({"Title", "Empty", "Flag", "Extra"})},
                                        {"xl/styles.xml", stylesXml({"0", "14", "164", "165"}, {{164, "yyyy-mm-dd"}, {165, "d/m/yyyy"}})},
                                        {"xl/worksheets/sheet1.xml", sheetXml(rows)}});
    EXPECT_EQ(dumpRows(parseXlsxCollectionImportRows(workbook)),
              R"([{"Title":"Dune","Empty":"","Flag":"TRUE","Extra":""},{"Title":"2024-01-01","Empty":"45292","Flag":"2024-01-01","Extra":"FALSE"}])");

    for (const auto& [code, date] : std::vector<std::pair<std::string, bool>>{
             {"d/m/yyyy", true}, {"m/d/yy h:mm", true}, {"h:mm", true}, {"dd/mm/yyyy", false}, {"yyyy-mm-dd", false},
             {"mmm-yy", false}, {"\"day\" 0", false}, {"[red]0", false}, {"", false}}) {
        EXPECT_EQ(xlsxFormatCodeLooksLikeDate(code), date) << code;
    }
    EXPECT_EQ(formatXlsxDateSerial(45292.75), "2024-01-01");
    EXPECT_EQ(normalizeSpreadsheetDateText("2024-01-15T10:30:00"), "2024-01-15");
    EXPECT_EQ(normalizeSpreadsheetDateText("15 Jan"), "15 Jan");
}

TEST(CollectionImportFileReaderTest, XlsxFirstSheetComesThroughTheRelationships) {
    const std::string workbookXml =
        "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Data\" r:id=\"rId7\"/></sheets></workbook>";
    const auto rels = [](const std::string& target) {
        return "<Relationships><Relationship Id=\"rId7\" Target=\"" + target + "\"/></Relationships>";
    };
    const std::string data = sheetXml("<row><c t=\"inlineStr\"><is><t>Title</t></is></c></row>"
                                      "<row><c t=\"inlineStr\"><is><t>From data</t></is></c></row>");
    const std::string first = sheetXml("<row><c t=\"inlineStr\"><is><t>Title</t></is></c></row>"
                                       "<row><c t=\"inlineStr\"><is><t>From sheet1</t></is></c></row>");
    for (const std::string target : {"/xl/worksheets/data.xml", "worksheets/data.xml", "xl/worksheets/data.xml"}) {
        const auto rows = parseXlsxCollectionImportRows(zipOf({{"xl/workbook.xml", workbookXml},
                                                               {"xl/_rels/workbook.xml.rels", rels(target)},
                                                               {"xl/worksheets/data.xml", data},
                                                               {"xl/worksheets/sheet1.xml", first}}));
        EXPECT_EQ(dumpRows(rows), R"([{"Title":"From data"}])") << target;
    }
    EXPECT_EQ(dumpRows(parseXlsxCollectionImportRows(
                  zipOf({{"xl/workbook.xml", workbookXml}, {"xl/worksheets/data.xml", data}, {"xl/worksheets/sheet1.xml", first}}))),
              R"([{"Title":"From sheet1"}])");
    EXPECT_EQ(dumpRows(parseXlsxCollectionImportRows(zipOf({{"xl/workbook.xml", workbookXml},
                                                             {"xl/_rels/workbook.xml.rels", rels("")},
                                                             {"xl/worksheets/sheet1.xml", first}}))),
              R"([{"Title":"From sheet1"}])");
    EXPECT_THAT(parseXlsxCollectionImportRows(zipOf({{"xl/styles.xml", stylesXml({"0"})}})), IsEmpty());
    EXPECT_THROW(parseXlsxCollectionImportRows("not a zip archive at all......"), XlsxReadError);
    EXPECT_THROW(parseXlsxCollectionImportRows(zipOf({{"xl/worksheets/sheet1.xml", "<worksheet><row>"}})), XlsxReadError);
}

std::string odsContent(const std::string& rows) {
    return "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:office2=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"><office:body><office:spreadsheet>"
           "<table:table table:name=\"S\">" +
           rows + "</table:table><table:table><table:table-row><table:table-cell><text:p>Other</text:p>"
                  "</table:table-cell></table:table-row></table:table></office:spreadsheet></office:body></office:document-content>";
}

std::string cell(const std::string& text, const std::string& attributes = "") {
    return "<table:table-cell" + attributes + "><text:p>" + text + "</text:p></table:table-cell>";
}

TEST(CollectionImportFileReaderTest, OdsRepeatsValuesAndBlankRows) {
    const std::string rows =
        "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
        "<table:table-row>" + cell("Title") + cell("Issue") + cell("Copies") + cell("When") +
        "<table:table-cell table:number-columns-repeated=\"16380\"/></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"3\">" + cell("Daily", " table:number-columns-repeated=\"2\"") +
        cell("shown", " office:value-type=\"float\" office:value=\"3\"") +
        cell("15 Jan", " office:date-value=\"2024-01-15T10:30:00\"") +
        "<table:table-cell table:number-columns-repeated=\"16000\">" "<text:p>far</text:p></table:table-cell></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048500\"><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
        "<table:table-row><table:table-cell><text:p>a</text:p><text:p>b</text:p></table:table-cell></table:table-row>";
    const auto parsed = parseOdsCollectionImportRows(zipOf({{"content.xml", odsContent(rows)}}));
    ASSERT_EQ(parsed.size(), 4u);
    EXPECT_EQ(parsed[0].dump(), R"({"Title":"Daily","Issue":"Daily","Copies":"3","When":"2024-01-15"})");
    EXPECT_EQ(parsed[2], parsed[0]);
    EXPECT_EQ(parsed[3].dump(), R"({"Title":"a\nb","Issue":"","Copies":"","When":""})");

    const std::string tooTall = "<table:table-row table:number-rows-repeated=\"1048577\"><table:table-cell/></table:table-row>";
    EXPECT_THROW(parseOdsCollectionImportRows(zipOf({{"content.xml", odsContent(tooTall)}})), XlsxReadError);
    EXPECT_THAT(parseOdsCollectionImportRows(zipOf({{"meta.xml", "<x/>"}})), IsEmpty());
    EXPECT_THROW(parseOdsCollectionImportRows(zipOf({{"content.xml", std::string("<a>\xff</a>")}})), XlsxReadError);
}

TEST(CollectionImportFileReaderTest, TableRowsStartAtTheFirstNonBlankList) {
    const CollectionImportTable table = {{}, {" ", ""}, {" Title ", "", "Title"}, {"a", "b", "c"}, {" "}, {"d"}};
    EXPECT_EQ(dumpRows(collectionImportRowsFromTable(table)), R"([{"Title":"c"},{"Title":""}])");
}

TEST(CollectionImportFileReaderTest, RowsReadTheSameByPositionByIterationAndAsJson) {
    // Empty cells between filled ones and at the ends of rows, so that each cell's bounds show.
    const auto sheet = parseCsvCollectionImportRows("A,B,C\n,x,\n1,,333\n,,z\n");
    const auto json = parseJsonCollectionImportRows(R"([{"A":1,"B":[2]},{"C":null}])");
    for (const auto* rows : {&sheet, &json}) {
        const std::vector<Json> listed = rows->toJson();
        ASSERT_EQ(listed.size(), rows->size());
        std::size_t i = 0;
        for (const Json row : *rows) {
            EXPECT_EQ(row, listed[i]);
            EXPECT_EQ((*rows)[i], listed[i]);
            ++i;
        }
        EXPECT_EQ(i, rows->size());
    }
    EXPECT_EQ(dumpRows(sheet), R"([{"A":"","B":"x","C":""},{"A":"1","B":"","C":"333"},{"A":"","B":"","C":"z"}])");
    EXPECT_EQ(dumpRows(json), R"([{"A":1,"B":[2]},{"C":null}])");
}

// The rows a table should give, built plainly: each later list with text a row of the headers
// (blank ones only when kept), "" where the list is short, a repeated header holding its later
// column's cell at its first place.
std::vector<Json> plainRowsOf(const SpreadsheetTable& table, bool keepBlankHeaders) {
    std::vector<Json> rows;
    for (std::size_t r = 1; r < table.size(); ++r) {
        const auto& list = table[r];
        if (std::all_of(list.begin(), list.end(), [](const std::string& cell) { return cell.empty(); })) continue;
        Json row = Json::object();
        for (std::size_t c = 0; c < table[0].size(); ++c) {
            if (table[0][c].empty() && !keepBlankHeaders) continue;
            row[table[0][c]] = c < list.size() ? list[c] : "";
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

TEST(CollectionImportFileReaderTest, LargeSheetsReadBackAsTheirTablesThroughEveryReader) {
    // Thousands of rows, so that the rows span many stored blocks: repeated and distinct texts,
    // empty cells and blank rows, short rows, a repeated and a blank header, cells longer than a
    // block, Bengali and Arabic, quotes, delimiters and line breaks inside cells.
    SpreadsheetTable table = {{"Title", "Copies", "", "Notes", "Title", "Accession Number"}};
    for (int i = 0; i < 5'000; ++i) {
        const std::string n = std::to_string(i);
        std::vector<std::string> row = {"A study of library systems volume " + n, std::to_string(1 + i % 3), "hidden " + n,
                                        "Donated in the annual drive", "Second title " + n, "ACC-" + n};
        if (i % 97 == 5) row = {"", "", "", "", "", ""};
        if (i % 89 == 3) row.resize(2);
        if (i % 83 == 1) row = {"", "", "only the blank header"};
        if (i % 701 == 7) row[0] = std::string(120'000 + i, static_cast<char>('a' + i % 26));
        if (i % 61 == 2 && row.size() > 3) row[3] = "Said \"yes\", then; left\nnext line | tab\there";
        if (i % 71 == 4) row[0] = "\xe0\xa6\xac\xe0\xa6\xbe\xe0\xa6\x82\xe0\xa6\xb2\xe0\xa6\xbe \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a";
        table.push_back(std::move(row));
    }
    const std::vector<Json> sheetRows = plainRowsOf(table, false);
    const std::vector<Json> csvRows = plainRowsOf(table, true);
    const struct {
        std::string name;
        std::string bytes;
        const std::vector<Json>* expected;
    } files[] = {{"catalogue.csv", spreadsheetCsv(table), &csvRows},
                 {"catalogue.xlsx", spreadsheetXlsx(table, "Catalogue"), &sheetRows},
                 {"catalogue.ods", spreadsheetOds(table, "Catalogue"), &sheetRows}};
    for (const auto& file : files) {
        const CollectionImportRows rows = parseCollectionImportRows(file.name, file.bytes);
        ASSERT_EQ(rows.size(), file.expected->size()) << file.name;
        for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], (*file.expected)[i]) << file.name << " row " << i;
        // Out of order, by single cells, and a copy read alongside.
        const CollectionImportRows copy = rows;
        for (std::size_t i = rows.size(); i-- > 0;) ASSERT_EQ(copy[i], (*file.expected)[i]) << file.name << " row " << i;
        const auto& headers = rows.sheetHeaders();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows.sheetCell(i, headers.size() - 1), (*file.expected)[i][headers.back()].get<std::string>())
                << file.name << " row " << i;
        }
    }
}

class CollectionImportArchivesTest : public ::testing::Test {
protected:
    std::filesystem::path writeArchive(const std::string& bytes) {
        const auto path = _folder.path() / "archive.zip";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    testing::TemporaryDirectory _folder;
};

TEST_F(CollectionImportArchivesTest, CoverImagesAreStagedByLowerCaseBaseName) {
    const auto archive = writeArchive(zipOf({{"Covers/B1.JPG", "first"},
                                             {"other/b1.jpg", "second"},
                                             {"c.png", ""},
                                             {"notes.txt", "text"},
                                             {"big.gif", std::string((3u << 20) + 1, 'x')},
                                             {"exact.bmp", std::string(3u << 20, 'y')},
                                             {"..\\..\\evil.png", "z"}}));
    const auto local = _folder.path() / "local";
    const auto staged = stageCollectionImportCoverImages(archive, local, 1766000000000000);
    const auto folder = local / "import-staging" / "collection-covers" / "1766000000000000";
    ASSERT_EQ(staged.size(), 3u);
    EXPECT_EQ(staged.at("b1.jpg"), (folder / "b1.jpg").string());
    EXPECT_EQ(testing::readFile(folder / "b1.jpg"), "second");
    EXPECT_EQ(std::filesystem::file_size(folder / "exact.bmp"), 3u << 20);
    EXPECT_EQ(testing::readFile(staged.at("evil.png")), "z");
    EXPECT_FALSE(std::filesystem::exists(_folder.path() / "evil.png"));

    EXPECT_THAT(collectionImportZipEntryNames(archive),
                ElementsAre("b1.jpg", "big.gif", "c.png", "evil.png", "exact.bmp", "notes.txt"));
}

TEST_F(CollectionImportArchivesTest, LyingOrOversizedArchivesWriteNothingLarge) {
    // The header says 10 bytes; the entry inflates to 4 MiB. Reading stops after 3 MiB + 1.
    const auto lying = writeArchive(testing::withRecordedSize(zipOf({{"a.png", std::string(4u << 20, 'a')}}), 10));
    const auto local = _folder.path() / "local";
    EXPECT_THAT(stageCollectionImportCoverImages(lying, local, 1), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(local / "import-staging" / "collection-covers" / "1" / "a.png"));

    CollectionImportArchiveLimits limits;
    limits.maxEntries = 2;
    const auto three = writeArchive(zipOf({{"a.png", "1"}, {"b.png", "2"}, {"c.png", "3"}}));
    EXPECT_THROW(stageCollectionImportCoverImages(three, local, 2, limits), FormatError);
    EXPECT_THROW(collectionImportZipEntryNames(three, limits), FormatError);
    limits = {};
    limits.maxTotalBytes = 10;
    const auto large = writeArchive(zipOf({{"a.png", "123456"}, {"b.png", "123456"}}));
    EXPECT_THROW(stageCollectionImportCoverImages(large, local, 3, limits), FormatError);
    EXPECT_FALSE(std::filesystem::exists(local / "import-staging" / "collection-covers" / "3"));
    EXPECT_THROW(stageCollectionImportCoverImages(writeArchive("not a zip"), local, 4), FormatError);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
