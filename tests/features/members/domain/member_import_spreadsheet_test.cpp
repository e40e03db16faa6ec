#include <gtest/gtest.h>

#include "core/utils/xlsx_reader.h"
#include "core/utils/zip_memory_writer.h"
#include "features/members/domain/member_import_spreadsheet.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Rows = std::vector<MemberImportSpreadsheetRow>;

std::string refusal(std::string_view fileName, std::string_view bytes) {
    try {
        parseMemberImportSpreadsheet(fileName, bytes);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

std::string workbook(const std::string& sheetPath, const std::string& sheetXml, const std::string& sharedStrings = {},
                     const std::string& styles = {}) {
    std::vector<ZipMemoryEntry> entries = {{"[Content_Types].xml", "<Types/>"}, {sheetPath, sheetXml}};
    if (!sharedStrings.empty()) entries.push_back({"xl/sharedStrings.xml", sharedStrings});
    if (!styles.empty()) entries.push_back({"xl/styles.xml", styles});
    return writeZipInMemory(entries);
}

std::string sheetXml(const std::string& rows) {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
           "</sheetData></worksheet>";
}

std::string inlineCell(const std::string& reference, const std::string& text) {
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

TEST(MemberImportSpreadsheet, ChoosesTheCsvDelimiterByCountInTheFirstEightLines) {
    struct Case {
        std::string text;
        char expected;
    };
    const std::vector<Case> cases = {
        {"a;b;c\n1;2;3\n", ';'},
        {"a,b;c\n", ','},                // a tie goes to the earlier candidate
        {"name\nx\n", ','},              // none at all
        {"a\tb|c\n1\t2|3\n", '\t'},
        {"a|b|c\r\n1|2|3\r\n", '|'},
        {"a\nb\nc\nd\ne\nf\ng\nh\ni;j;k;l;m;n\n", ','},  // the ninth line is not looked at
    };
    for (const auto& c : cases) EXPECT_EQ(detectMemberImportDelimiter(c.text), c.expected) << c.text;
}

TEST(MemberImportSpreadsheet, ReadsCsvHeadersAndRowsWithTheirFileNumbers) {
    const std::string csv =
        "\xEF\xBB\xBF\n;;\n"
        "Full Name;E-mail;Member Type\n"
        "\"Rahim; Uddin\";rahim@example.com;Student;extra\n"
        "  ;  ;  \n"
        "Karim\n";
    const MemberImportSpreadsheet sheet = parseMemberImportSpreadsheet("members.CSV", csv);
    EXPECT_EQ(sheet.headers, (std::vector<std::string>{"Full Name", "E-mail", "Member Type"}));
    // The byte-order mark is gone, blank top lines take no number, cells past the headers are
    // dropped, a short row is padded, and the line of blanks is removed but counted.
    EXPECT_EQ(sheet.rows, (Rows{{2, {"Rahim; Uddin", "rahim@example.com", "Student"}}, {4, {"Karim", "", ""}}}));
}

TEST(MemberImportSpreadsheet, RefusesFilesItCannotReadWithTheFixedMessages) {
    struct Case {
        std::string fileName;
        std::string bytes;
        std::string_view message;
    };
    const std::vector<Case> cases = {
        {"members.xls", "anything", kMemberImportLegacyExcelMessage},
        {"members", "Name\nA\n", kMemberImportUnreadableMessage},
        {"members.txt", "Name\nA\n", kMemberImportUnreadableMessage},
        {"members.csv", "", kMemberImportUnreadableMessage},
        {"members.csv", " , \n", kMemberImportUnreadableMessage},
        {"members.csv", "Full Name,full_name\nA,B\n", kMemberImportDuplicateHeadersMessage},
        {"members.csv", "Name,Email,,\nA,B\n", kMemberImportDuplicateHeadersMessage},
        {"members.xlsx", workbook("xl/other.xml", "<x/>"), kMemberImportUnreadableMessage},
        {"members.ods", writeZipInMemory({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}}),
         kMemberImportUnreadableMessage},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.fileName, c.bytes), c.message) << c.fileName << " " << c.bytes;
    // One trailing delimiter is one blank header, which is allowed.
    EXPECT_EQ(parseMemberImportSpreadsheet("m.csv", "Name,Email,\nA,B,\n").headers,
              (std::vector<std::string>{"Name", "Email", ""}));
    // A damaged workbook fails with the archive reader's own error.
    EXPECT_THROW(parseMemberImportSpreadsheet("m.xlsx", "not a zip archive at all......"), XlsxReadError);
}

TEST(MemberImportSpreadsheet, DropsGuidanceRowsByTheStrongRuleAnywhereAndTheWeakRuleOnlyFirst) {
    const std::string csv =
        "Member Type,Membership Plan,Libraries,Full Name,Email\n"
        "Required,Required,\"Required when more than one library exists; blank uses the only library\",Optional,"
        "Required\n"
        "Student,Basic,Main,Rahim,rahim@example.com\n"
        "Required,,Optional,,\n"
        "Field,Column,Name,,\n";
    const MemberImportSpreadsheet sheet = parseMemberImportSpreadsheet("template.csv", csv);
    ASSERT_EQ(sheet.rows.size(), 2u);
    EXPECT_EQ(sheet.rows[0].rowNumber, 3);
    EXPECT_EQ(sheet.rows[1].values[0], "Field");

    struct Case {
        std::vector<std::string> cells;
        bool first;
        bool guidance;
    };
    const std::vector<Case> cases = {
        {{"Example: Student", "sample-plan"}, false, true},
        {{"Ignored", "do not import"}, false, true},
        {{"Required", "Rahim"}, false, false},             // not every cell is guidance
        {{"Requirements", "Optional"}, false, false},       // the word must end there
        {{"Field notes", "Column A", "Rahim", "x", "y"}, true, true},        // 2 of 5 is 0.4
        {{"Field notes", "Column A", "Rahim", "x", "y", "z"}, true, false},  // 2 of 6 is less
        {{"Field notes", "Column A", "Rahim"}, true, true},
        {{"Field notes", "Column A", "Rahim"}, false, false},
        {{"", "  "}, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isMemberImportGuidanceRow(c.cells, c.first), c.guidance) << c.cells.front();
    }
}

TEST(MemberImportSpreadsheet, ReadsTheXlsxSheetByReferenceWithRowNumbersAndSharedStrings) {
    const std::string shared = "<sst><si><t>Full Name</t></si><si><r><t>Ra</t></r><r><t>him</t></r></si></sst>";
    const std::string rows = "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>Class</t></is></c>"
                             "<c r=\"C2\" t=\"inlineStr\"><is><t>Note</t></is></c></row>"
                             "<row r=\"7\"><c r=\"A7\" t=\"s\"><v>1</v></c><c r=\"C7\"><v>12</v></c></row>"
                             "<row r=\"8\"><c t=\"inlineStr\"><is><t>no reference</t></is></c></row>"
                             "<row r=\"9\"><c r=\"A9\" t=\"s\"><v>9</v></c><c r=\"b9\"><v>3</v></c></row>";
    // Without sheet1.xml the first worksheet part of the folder is read.
    const MemberImportSpreadsheet sheet =
        parseMemberImportSpreadsheet("members.xlsx", workbook("xl/worksheets/sheet2.xml", sheetXml(rows), shared));
    EXPECT_EQ(sheet.headers, (std::vector<std::string>{"Full Name", "Class", "Note"}));
    EXPECT_EQ(sheet.rows, (Rows{{7, {"Rahim", "", "12"}}, {9, {"", "3", ""}}}));
}

TEST(MemberImportSpreadsheet, WritesXlsxDateCellsAsCalendarDatesAndKeepsOtherNumbers) {
    const std::string styles = "<styleSheet><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    const std::string rows = "<row r=\"1\">" + inlineCell("A1", "Name") + inlineCell("B1", "Date of Birth") +
                             inlineCell("C1", "Serial") + "</row>"
                             "<row r=\"2\">" + inlineCell("A2", "Old") + "<c r=\"B2\" s=\"1\"><v>10000</v></c>"
                             "<c r=\"C2\" s=\"0\"><v>45658</v></c></row>";
    const MemberImportSpreadsheet sheet =
        parseMemberImportSpreadsheet("m.xlsx", workbook("xl/worksheets/sheet1.xml", sheetXml(rows), {}, styles));
    // A 1927 birth date typed as a date reads as that date, not as an out-of-range serial.
    EXPECT_EQ(sheet.rows, (Rows{{2, {"Old", "1927-05-18", "45658"}}}));
}

std::string odsContent(const std::string& rows) {
    return "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
           "<table:table>" + rows + "</table:table></office:spreadsheet></office:body></office:document-content>";
}

TEST(MemberImportSpreadsheet, ReadsOdsRowsWithClampedRepeatsAndRowCounter) {
    const std::string rows =
        "<table:table-row><table:table-cell/></table:table-row>"
        "<table:table-row><table:table-cell table:number-columns-repeated=\"3\"><text:p>H</text:p></table:table-cell>"
        "</table:table-row>"
        "<table:table-row><table:table-cell table:number-columns-repeated=\"1024\"><text:p>x</text:p></table:table-cell>"
        "<table:table-cell><text:p>line one</text:p><text:p>line two</text:p></table:table-cell>"
        "<table:covered-table-cell><text:p>hidden</text:p></table:covered-table-cell></table:table-row>"
        "<table:table-row><table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>";
    const std::string ods = writeZipInMemory({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
                                              {"content.xml", odsContent(rows)}});
    const std::vector<MemberImportRawRow> raw = readMemberImportOdsRows(ods);
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[0].rowNumber, 2);
    EXPECT_EQ(raw[0].cells, (std::vector<std::string>{"H", "H", "H"}));
    EXPECT_EQ(raw[1].rowNumber, 3);
    ASSERT_EQ(raw[1].cells.size(), 101u);  // 1024 repeats read 100 times, then the next cell
    EXPECT_EQ(raw[1].cells[99], "x");
    EXPECT_EQ(raw[1].cells[100], "line one\nline two");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
