#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "core/utils/xlsx_reader.h"
#include "core/utils/xlsx_test_archive.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace std::chrono;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::sharedStringsXml;
using testing::sheetXml;
using testing::stylesXml;
using testing::withRecordedSize;
using testing::zipOf;
using Rows = std::vector<std::vector<std::string>>;

constexpr const char* kRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string workbookXml(std::string_view sheetElement, std::string_view extraNamespaces = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" +
           testing::spreadsheetNamespace() + "\" " + std::string(extraNamespaces) + "><sheets>" +
           std::string(sheetElement) + "</sheets></workbook>";
}

std::string relsXml(std::string_view relationships) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           std::string(relationships) + "</Relationships>";
}

// A date writer that shows which serial it was given.
std::optional<std::string> serialText(double serial) { return "serial:" + std::to_string(serial); }

// The first sheet's rows as the row-by-row reading gives them.
Rows streamedRowsOf(const std::string& bytes, const XlsxLimits& limits, const XlsxReader::DateWriter& writer = {}) {
    XlsxReader reader(bytes, limits);
    Rows rows;
    reader.forEachFirstSheetRow(writer, [&](std::vector<std::string>& cells) { rows.push_back(std::move(cells)); });
    return rows;
}

// The first sheet's rows; the row-by-row reading must give the same rows, or refuse the workbook too.
Rows rowsOf(const std::string& bytes, const XlsxReader::DateWriter& writer = {}) {
    Rows rows;
    try {
        XlsxReader reader(bytes);
        rows = reader.firstSheetRows(writer);
    } catch (const XlsxReadError&) {
        EXPECT_THROW(streamedRowsOf(bytes, {}, writer), XlsxReadError);
        throw;
    }
    EXPECT_EQ(streamedRowsOf(bytes, {}, writer), rows);
    return rows;
}

TEST(XlsxReaderTest, RefusesBytesThatAreNotAZipArchive) {
    const std::string workbook = zipOf({{"xl/worksheets/sheet1.xml", sheetXml("")}});
    for (const std::string& bytes :
         {std::string(), std::string("date,reason\n2026-01-01,New Year\n"),
          std::string(64, '\0'), workbook.substr(0, workbook.size() / 2)}) {
        EXPECT_THROW(XlsxReader reader(bytes), XlsxReadError) << bytes.size() << " bytes";
    }
}

TEST(XlsxReaderTest, FindsTheFirstSheetThroughTheWorkbookRelationships) {
    const std::string rIdNs = std::string("xmlns:r=\"") + kRelationshipsNs + "\"";
    const std::string otherNs = std::string("xmlns:rel=\"") + kRelationshipsNs + "\"";
    const std::string dataRel =
        "<Relationship Id=\"rId1\" Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId7\" Target=\"worksheets/data.xml\"/>";
    struct Case {
        const char* name;
        testing::ZipEntries parts;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no workbook", {{"xl/_rels/workbook.xml.rels", relsXml(dataRel)}},
         "xl/worksheets/sheet1.xml"},
        {"no relationships",
         {{"xl/workbook.xml", workbookXml("<sheet name=\"A\" r:id=\"rId7\"/>", rIdNs)}},
         "xl/worksheets/sheet1.xml"},
        {"relative target",
         {{"xl/workbook.xml", workbookXml("<sheet name=\"A\" r:id=\"rId7\"/>", rIdNs)},
          {"xl/_rels/workbook.xml.rels", relsXml(dataRel)}},
         "xl/worksheets/data.xml"},
        {"absolute target",
         {{"xl/workbook.xml", workbookXml("<sheet name=\"A\" r:id=\"rId7\"/>", rIdNs)},
          {"xl/_rels/workbook.xml.rels",
           relsXml("<Relationship Id=\"rId7\" Target=\"/xl/worksheets/data.xml\"/>")}},
         "xl/worksheets/data.xml"},
        {"target from the package root",
         {{"xl/workbook.xml", workbookXml("<sheet name=\"A\" r:id=\"rId7\"/>", rIdNs)},
          {"xl/_rels/workbook.xml.rels",
           relsXml("<Relationship Id=\"rId7\" Target=\"xl/worksheets/data.xml\"/>")}},
         "xl/worksheets/data.xml"},
        {"other prefix for the namespace, first sheet wins",
         {{"xl/workbook.xml",
           workbookXml("<sheet name=\"A\" rel:id=\"rId7\"/><sheet name=\"B\" rel:id=\"rId1\"/>",
                       otherNs)},
          {"xl/_rels/workbook.xml.rels", relsXml(dataRel)}},
         "xl/worksheets/data.xml"},
        {"r:id written literally though r is not bound to the namespace",
         {{"xl/workbook.xml", workbookXml("<sheet name=\"A\" r:id=\"rId7\"/>",
                                          "xmlns:r=\"urn:something-else\"")},
          {"xl/_rels/workbook.xml.rels", relsXml(dataRel)}},
         "xl/worksheets/data.xml"},
        {"no matching relationship",
         {{"xl/workbook.xml", workbookXml("<sheet name=\"A\" r:id=\"rId9\"/>", rIdNs)},
          {"xl/_rels/workbook.xml.rels", relsXml(dataRel)}},
         "xl/worksheets/sheet1.xml"},
        {"sheet without an id",
         {{"xl/workbook.xml", workbookXml("<sheet name=\"A\"/>", rIdNs)},
          {"xl/_rels/workbook.xml.rels", relsXml(dataRel)}},
         "xl/worksheets/sheet1.xml"},
    };
    for (const Case& c : cases) {
        const std::string workbook = zipOf(c.parts);
        XlsxReader reader(workbook);
        EXPECT_EQ(reader.firstSheetPath(), c.expected) << c.name;
    }
}

TEST(XlsxReaderTest, ReadsTheSheetThatTheRelationshipNames) {
    const std::string bytes = zipOf({
        {"xl/workbook.xml", workbookXml("<sheet name=\"A\" r:id=\"rId2\"/>",
                                        std::string("xmlns:r=\"") + kRelationshipsNs + "\"")},
        {"xl/_rels/workbook.xml.rels",
         relsXml("<Relationship Id=\"rId2\" Target=\"/xl/worksheets/data.xml\"/>")},
        {"xl/worksheets/sheet1.xml",
         sheetXml("<row><c t=\"inlineStr\"><is><t>wrong sheet</t></is></c></row>")},
        {"xl/worksheets/data.xml",
         sheetXml("<row><c t=\"inlineStr\"><is><t>right sheet</t></is></c></row>")},
    });
    EXPECT_EQ(rowsOf(bytes), (Rows{{"right sheet"}}));
    // A named sheet that is missing gives no rows rather than an error.
    const std::string missing = zipOf({
        {"xl/workbook.xml", workbookXml("<sheet name=\"A\" r:id=\"rId2\"/>",
                                        std::string("xmlns:r=\"") + kRelationshipsNs + "\"")},
        {"xl/_rels/workbook.xml.rels",
         relsXml("<Relationship Id=\"rId2\" Target=\"worksheets/gone.xml\"/>")},
    });
    EXPECT_TRUE(rowsOf(missing).empty());
}

TEST(XlsxReaderTest, JoinsTheTextRunsOfEachSharedString) {
    const std::string strings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" +
        testing::spreadsheetNamespace() +
        "\">"
        "<si><t>Plain</t></si>"
        // Rich text: the space-only run must survive parsing.
        "<si><r><t>New</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> </t></r>"
        "<r><t>Year</t></r></si>"
        "<si><t>&amp; &lt;tag&gt; &#x9AC;</t><rPh sb=\"0\" eb=\"1\"><t>ph</t></rPh></si>"
        "<si/>"
        "</sst>";
    const std::string workbook = zipOf({{"xl/sharedStrings.xml", strings}});
    XlsxReader reader(workbook);
    EXPECT_THAT(reader.sharedStrings(),
                ElementsAre("Plain", "New Year", "& <tag> \xE0\xA6\xAC" "ph", ""));

    const std::string emptyWorkbook = zipOf({{"xl/worksheets/sheet1.xml", sheetXml("")}});
    XlsxReader withoutPart(emptyWorkbook);
    EXPECT_TRUE(withoutPart.sharedStrings().empty());
}

TEST(XlsxReaderTest, CountsCellFormatsWithDateNumberFormatsAsDateStyles) {
    const std::string styles = stylesXml(
        {"0", "14", "164", "165", "oops", "166", "167", "22", "2", "57", "49"},
        {{164, "yyyy\\-mm\\-dd"}, {165, "[Red]0.00"}, {166, "General"}, {167, "0.00"}});
    const std::string workbook = zipOf({{"xl/styles.xml", styles}});
    XlsxReader reader(workbook);
    // 164: date code; 165: only the "d" of "Red"; 14, 22 and 57: built-in dates. The xf with
    // a non-numeric format is passed over but keeps its number.
    EXPECT_EQ(reader.dateStyleIndexes(), (std::set<int>{1, 2, 3, 7, 9}));

    const std::string emptyWorkbook = zipOf({{"xl/worksheets/sheet1.xml", sheetXml("")}});
    XlsxReader withoutPart(emptyWorkbook);
    EXPECT_TRUE(withoutPart.dateStyleIndexes().empty());
}

TEST(XlsxReaderTest, PlacesCellsAtTheirReferencedColumns) {
    struct Case {
        const char* name;
        std::string rows;
        Rows expected;
    };
    const auto cell = [](std::string_view ref, std::string_view text) {
        const std::string r = ref.empty() ? "" : " r=\"" + std::string(ref) + "\"";
        return "<c" + r + " t=\"inlineStr\"><is><t>" + std::string(text) + "</t></is></c>";
    };
    const std::vector<Case> cases = {
        {"gap between A and C", "<row>" + cell("A1", "a") + cell("C1", "c") + "</row>",
         {{"a", "", "c"}}},
        {"no references fill in order", "<row>" + cell("", "a") + cell("", "b") + cell("", "c") +
                                            "</row>",
         {{"a", "b", "c"}}},
        {"reference then none continues after it",
         "<row>" + cell("C1", "c") + cell("", "d") + "</row>", {{"", "", "c", "d"}}},
        {"lower-case reference is column A", "<row>" + cell("", "x") + cell("c1", "y") + "</row>",
         {{"y"}}},
        {"two letters", "<row>" + cell("AB7", "ab") + "</row>",
         {std::vector<std::string>(27, "")}},
        {"later cell replaces earlier", "<row>" + cell("B1", "1") + cell("B1", "2") + "</row>",
         {{"", "2"}}},
        {"empty rows stay, row numbers ignored",
         "<row r=\"1\">" + cell("A1", "h") + "</row><row r=\"2\"/><row r=\"9\">" + cell("A9", "z") +
             "</row>",
         {{"h"}, {}, {"z"}}},
        {"prefixed elements are not rows",
         "<x:row xmlns:x=\"" + testing::spreadsheetNamespace() + "\"><x:c t=\"inlineStr\">"
             "<x:is><x:t>hidden</x:t></x:is></x:c></x:row>",
         {}},
    };
    for (const Case& c : cases) {
        Rows expected = c.expected;
        if (std::string_view(c.name) == "two letters") expected[0].push_back("ab");
        EXPECT_EQ(rowsOf(zipOf({{"xl/worksheets/sheet1.xml", sheetXml(c.rows)}})), expected)
            << c.name;
    }
}

TEST(XlsxReaderTest, ReadsEachKindOfCellValue) {
    const std::string rows =
        "<row>"
        "<c r=\"A1\" t=\"s\"><v>1</v></c>"
        "<c r=\"B1\" t=\"s\"><v>-1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>1.5</v></c>"
        "<c r=\"D1\" t=\"s\"><v>2</v></c>"
        "<c r=\"E1\" t=\"inlineStr\"><is><r><t> Rich </t></r><r><t>text </t></r></is></c>"
        "<c r=\"F1\"><v> 42 </v></c>"
        "<c r=\"G1\" t=\"str\"><v>formula text</v></c>"
        "<c r=\"H1\" t=\"b\"><v>1</v></c>"
        "<c r=\"I1\" s=\"1\"><v>46023</v></c>"
        "<c r=\"J1\" s=\"0\"><v>46023</v></c>"
        "<c r=\"K1\" s=\"1\"><v>not a number</v></c>"
        "<c r=\"L1\" s=\"x\"><v>46023</v></c>"
        "<c r=\"M1\" s=\"1\"/>"
        "</row>";
    const std::string bytes = zipOf({
        {"xl/worksheets/sheet1.xml", sheetXml(rows)},
        {"xl/sharedStrings.xml", sharedStringsXml({"zero", "  one  "})},
        {"xl/styles.xml", stylesXml({"0", "14"})},
    });
    EXPECT_EQ(rowsOf(bytes, serialText),
              (Rows{{"one", "", "", "", "Rich text", "42", "formula text", "1",
                     "serial:46023.000000", "46023", "not a number", "46023", ""}}));
    // Without a writer a date cell keeps its number.
    EXPECT_EQ(rowsOf(bytes)[0][8], "46023");
    // Without the shared strings part a shared-string cell is empty.
    const std::string noStrings =
        zipOf({{"xl/worksheets/sheet1.xml", sheetXml("<row><c t=\"s\"><v>0</v></c></row>")}});
    EXPECT_EQ(rowsOf(noStrings), (Rows{{""}}));
}

// The row-by-row reading gets the parts in pieces as they are unpacked: texts, names and
// references split between pieces must read as whole.
TEST(XlsxReaderTest, ReadsRowsByRowAcrossThePiecesOfALargeSheet) {
    std::string rows;
    Rows expected;
    for (int i = 1; i <= 3000; ++i) {
        const std::string n = std::to_string(i);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(i % 3) + "</v></c>"
                "<c r=\"C" + n + "\" t=\"inlineStr\"><is><r><t>Tom &amp; " + n + "</t></r><r><t><![CDATA[ <x>]]></t></r></is></c>"
                "<c r=\"D" + n + "\"><v>" + n + "</v></c></row>";
        expected.push_back({i % 3 == 0 ? "first" : i % 3 == 1 ? "second" : "third, rich", "", "Tom & " + n + " <x>", n});
    }
    const std::string strings = "<sst><si><t>first</t></si><si><t>second</t></si>"
                                "<si><r><t>third,</t></r><r><t xml:space=\"preserve\"> rich</t></r></si></sst>";
    const std::string bytes = zipOf({{"xl/worksheets/sheet1.xml", sheetXml(rows)}, {"xl/sharedStrings.xml", strings}});
    EXPECT_EQ(streamedRowsOf(bytes, {}), expected);
    EXPECT_EQ(rowsOf(bytes), expected);
}

TEST(XlsxReaderTest, ConvertsSpreadsheetSerialsFromThe1900DateSystem) {
    const auto at = [](int y, unsigned m, unsigned d, int ms) {
        return date_pattern::Moment{sys_days{year{y} / month{m} / day{d}} + milliseconds{ms}};
    };
    EXPECT_EQ(xlsxSerialToMoment(46023), at(2026, 1, 1, 0));
    EXPECT_EQ(xlsxSerialToMoment(46023.75), at(2026, 1, 1, 18 * 3600 * 1000));
    EXPECT_EQ(xlsxSerialToMoment(0), at(1899, 12, 30, 0));
    EXPECT_EQ(xlsxSerialToMoment(-1.5), at(1899, 12, 28, 12 * 3600 * 1000));
    // Rounded to the nearest millisecond.
    EXPECT_EQ(xlsxSerialToMoment(1000.4 / 86'400'000), at(1899, 12, 30, 1000));
    EXPECT_EQ(xlsxSerialToMoment(1000.6 / 86'400'000), at(1899, 12, 30, 1001));
    // The first and last days of the years 1 to 9999.
    EXPECT_EQ(xlsxSerialToMoment(-693593), at(1, 1, 1, 0));
    EXPECT_EQ(xlsxSerialToMoment(2958465.9999999), at(9999, 12, 31, 86'399'991));
    for (double outside : {2958466.0, -693594.0, 1e300, -1e300,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(xlsxSerialToMoment(outside).has_value()) << outside;
    }
}

TEST(XlsxReaderTest, RefusesADocumentTypeDeclarationInAnyPart) {
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<sst xmlns=\"" + testing::spreadsheetNamespace() + "\"><si><t>&c;</t></si></sst>";
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<worksheet xmlns=\"" + testing::spreadsheetNamespace() +
        "\"><sheetData><row><c t=\"inlineStr\"><is><t>&x;</t></is></c></row></sheetData>"
        "</worksheet>";
    const std::vector<testing::ZipEntries> workbooks = {
        {{"xl/worksheets/sheet1.xml", sheetXml("")}, {"xl/sharedStrings.xml", laughs}},
        {{"xl/worksheets/sheet1.xml", external}},
    };
    for (const auto& parts : workbooks) {
        try {
            rowsOf(zipOf(parts));
            ADD_FAILURE() << "a document type declaration was accepted";
        } catch (const XlsxReadError& error) {
            EXPECT_THAT(error.what(), HasSubstr("document type declaration"));
        }
    }
}

TEST(XlsxReaderTest, RefusesPartsThatAreNotWellFormedUtf8Xml) {
    struct Case {
        const char* name;
        std::string sheet;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"unclosed element", "<worksheet><sheetData><row>", "is not valid XML"},
        {"mismatched tags", "<worksheet><sheetData></row></worksheet>", "is not valid XML"},
        {"latin-1 byte", sheetXml("<row><c t=\"inlineStr\"><is><t>caf\xE9</t></is></c></row>"),
         "is not valid UTF-8"},
        {"UTF-16", std::string("\xFF\xFE<\0w\0/\0>\0", 10), "is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        try {
            rowsOf(zipOf({{"xl/worksheets/sheet1.xml", c.sheet}}));
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const XlsxReadError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.name;
            EXPECT_THAT(error.what(), HasSubstr("xl/worksheets/sheet1.xml")) << c.name;
        }
    }
}

TEST(XlsxReaderTest, RefusesOversizedPartsBeforeInflatingThem) {
    XlsxLimits limits;
    limits.maxEntryBytes = 64 * 1024;
    limits.maxTotalBytes = 100 * 1024;
    limits.maxEntries = 3;
    const std::string bomb(1 << 20, '\0');  // 1 MB of zeros packs into about 1 KB
    const std::string small = sheetXml(std::string(40 * 1024, ' '));

    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"entry over the limit", zipOf({{"xl/worksheets/sheet1.xml", bomb}}),
         "is too large to open"},
        // A directory that claims 3 GB is refused from the claim alone.
        {"recorded size over the limit",
         withRecordedSize(zipOf({{"xl/worksheets/sheet1.xml", sheetXml("")}}), 3'000'000'000u),
         "is too large to open"},
        // A directory that understates the size does not let more through than it claims.
        {"recorded size understated",
         withRecordedSize(zipOf({{"xl/worksheets/sheet1.xml", bomb}}), 1000),
         "more than its recorded size"},
        {"parts together over the limit",
         zipOf({{"xl/worksheets/sheet1.xml", small}, {"xl/sharedStrings.xml", small},
                {"xl/styles.xml", small}}),
         "its parts unpack to more than"},
        {"too many entries",
         zipOf({{"a", ""}, {"b", ""}, {"c", ""}, {"xl/worksheets/sheet1.xml", sheetXml("")}}),
         "too many parts"},
    };
    for (const Case& c : cases) {
        try {
            XlsxReader reader(c.bytes, limits);
            reader.firstSheetRows();
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const XlsxReadError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.name;
        }
    }
}

TEST(XlsxReaderTest, RefusesCellsThatWouldInflateTheRows) {
    // One far-right cell per row would make every row thousands of entries wide.
    const std::string beyondXfd = sheetXml("<row><c r=\"XFE1\"><v>1</v></c></row>");
    EXPECT_THROW(rowsOf(zipOf({{"xl/worksheets/sheet1.xml", beyondXfd}})), XlsxReadError);
    const std::string huge =
        sheetXml("<row><c r=\"ZZZZZZZZZZZZZZZZZZZZ1\"><v>1</v></c></row>");
    EXPECT_THROW(rowsOf(zipOf({{"xl/worksheets/sheet1.xml", huge}})), XlsxReadError);
    // XFD itself is the last column and still fits.
    const std::string lastColumn = sheetXml("<row><c r=\"XFD1\"><v>1</v></c></row>");
    const Rows rows = rowsOf(zipOf({{"xl/worksheets/sheet1.xml", lastColumn}}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 16384u);
    EXPECT_EQ(rows[0].back(), "1");

    XlsxLimits limits;
    limits.maxCells = 50'000;
    std::string manyRows;
    for (int i = 0; i < 10; ++i) manyRows += "<row><c r=\"XFD1\"><v>1</v></c></row>";
    const std::string workbook = zipOf({{"xl/worksheets/sheet1.xml", sheetXml(manyRows)}});
    XlsxReader reader(workbook, limits);
    EXPECT_THROW(reader.firstSheetRows(), XlsxReadError);
}

// The message of the XlsxReadError that reading the first sheet raises, or "" when it reads.
// The row-by-row reading refuses with the same message.
std::string refusalOf(const std::string& bytes, const XlsxLimits& limits) {
    std::string streamed;
    try {
        streamedRowsOf(bytes, limits);
    } catch (const XlsxReadError& error) {
        streamed = error.what();
    }
    try {
        XlsxReader reader(bytes, limits);
        reader.firstSheetRows();
    } catch (const XlsxReadError& error) {
        EXPECT_EQ(streamed, error.what());
        return error.what();
    }
    EXPECT_EQ(streamed, "");
    return "";
}

TEST(XlsxReaderTest, CountsCellTextsAgainstTheByteLimit) {
    // One 256 KB shared string behind 10,000 cells: a file of a few KB that reads as 2.6 GB.
    const auto workbook = [](int cellCount) {
        std::string rows = "<row>";
        for (int i = 1; i <= cellCount; ++i) rows += i % 1000 == 0 ? "</row><row>" : "<c t=\"s\"><v>0</v></c>";
        return zipOf({{"xl/sharedStrings.xml", sharedStringsXml({std::string(256 * 1024, 'x')})},
                      {"xl/worksheets/sheet1.xml", sheetXml(rows + "</row>")}},
                     true, 9);
    };
    const std::string bomb = workbook(10'000);
    EXPECT_LT(bomb.size(), 8u * 1024);
    XlsxLimits limits;
    limits.maxTotalBytes = 8 << 20;
    EXPECT_THAT(refusalOf(bomb, limits),
                HasSubstr("The workbook is too large to open (its parts and cell texts come to more than 8 MB)."));
    // 5 MB of cell text fits.
    EXPECT_EQ(refusalOf(workbook(20), limits), "");
}

// Within the default limits a small workbook may not take much memory: filled-in empty cells and a
// shared string standing in many cells count as the memory they take.
TEST(XlsxReaderTest, RefusesSmallWorkbooksWhoseRowsWouldFillMemory) {
    for (const std::string& bomb : {testing::farRightCellsWorkbook(), testing::repeatedSharedStringWorkbook()}) {
        EXPECT_LT(bomb.size(), 4u * 1024);
        XlsxReader reader(bomb);
        try {
            reader.firstSheetRows();
            ADD_FAILURE() << "a workbook of " << bomb.size() << " bytes was read";
        } catch (const XlsxReadError& error) {
            EXPECT_STREQ(error.what(), "The worksheet's cells take too much memory to read (more than 32 MB).");
        }
    }
    // The same cells fit when they are few enough.
    XlsxLimits limits;
    limits.maxCellBytes = 1 << 20;
    const std::string farCells = zipOf({{"xl/worksheets/sheet1.xml",
                                         sheetXml("<row><c r=\"XFC1\"><v>1</v></c></row><row><c><v>2</v></c></row>")}});
    XlsxReader reader(farCells, limits);
    const Rows rows = reader.firstSheetRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 16383u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"2"}));
    limits.maxCellBytes = 16383 * sizeof(std::string);
    EXPECT_THAT(refusalOf(farCells, limits), HasSubstr("cells take too much memory"));
}

TEST(XlsxReaderTest, RefusesPartsWithTooManyElementsBeforeParsingThem) {
    XlsxLimits limits;
    limits.maxXmlNodes = 1000;
    // Empty elements pack about a thousandfold and take tens of bytes each as a tree.
    std::string elements;
    for (int i = 0; i < 100'000; ++i) elements += "<a/>";
    const std::string bomb = zipOf({{"xl/worksheets/sheet1.xml", sheetXml(elements)}}, true, 9);
    EXPECT_LT(bomb.size(), 4u * 1024);
    EXPECT_THAT(refusalOf(bomb, limits), HasSubstr("The workbook part \"xl/worksheets/sheet1.xml\" has too many XML "
                                                   "elements to read (more than 1000)."));
    // Attributes count as well.
    std::string attributes;
    for (int i = 0; i < 1000; ++i) attributes += " a" + std::to_string(i) + "=\"\"";
    const std::string sheet = sheetXml("<row><c><v>1</v></c></row>");
    EXPECT_THAT(refusalOf(zipOf({{"xl/styles.xml", "<styleSheet" + attributes + "/>"},
                                 {"xl/worksheets/sheet1.xml", sheet}}),
                          limits),
                HasSubstr("\"xl/styles.xml\" has too many XML elements"));
    std::string cells;
    for (int i = 0; i < 200; ++i) cells += "<c><v>1</v></c>";
    EXPECT_EQ(refusalOf(zipOf({{"xl/worksheets/sheet1.xml", sheetXml("<row>" + cells + "</row>")}}), limits), "");
}

TEST(XlsxReaderTest, TrimsUnicodeWhiteSpace) {
    EXPECT_EQ(trimUnicodeWhitespace(" \t\xC2\xA0\xEF\xBB\xBF" "a b\xE3\x80\x80\r\n"), "a b");
    EXPECT_EQ(trimUnicodeWhitespace("\xE0\xA6\xAC"), "\xE0\xA6\xAC");
    EXPECT_EQ(trimUnicodeWhitespace("  \xFF  "), "\xFF");
    EXPECT_EQ(trimUnicodeWhitespace(" \xC2\xA0 "), "");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
