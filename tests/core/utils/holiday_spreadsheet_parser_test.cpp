#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include <pugixml.hpp>

#include "core/errors/errors.h"
#include "core/utils/holiday_spreadsheet_parser.h"
#include "core/utils/xlsx_reader.h"
#include "core/utils/xlsx_test_archive.h"

namespace shelvora {

void PrintTo(const HolidayRow& row, std::ostream* out) {
    *out << "{" << row.row << ", \"" << row.date << "\", \"" << row.reason << "\"}";
}

namespace SHELVORA_UNIT_ID {
namespace {

using namespace std::chrono;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::sharedStringsXml;
using testing::sheetXml;
using testing::stylesXml;
using testing::zipOf;
using Rows = std::vector<HolidayRow>;

constexpr std::string_view kDmy = "d/m/Y";

date_pattern::Moment utc(int y, unsigned m, unsigned d, int hour = 0) {
    return date_pattern::Moment{sys_days{year{y} / month{m} / day{d}} + hours{hour}};
}

Rows parseCsv(std::string_view text, std::string_view fileName = "holidays.csv") {
    return parseHolidaySpreadsheetRows(fileName, text, kDmy);
}

// A workbook of inline-text rows, one vector of cell texts per row.
std::string inlineWorkbook(const std::vector<std::vector<std::string>>& rows) {
    std::string xml;
    for (const auto& row : rows) {
        xml += "<row>";
        for (const std::string& text : row) {
            xml += "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
        }
        xml += "</row>";
    }
    return zipOf({{"xl/worksheets/sheet1.xml", sheetXml(xml)}});
}

std::string errorOf(std::string_view fileName, std::string_view bytes) {
    try {
        parseHolidaySpreadsheetRows(fileName, bytes, kDmy);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

// --- Files made elsewhere -------------------------------------------------------------------

// holidays.xlsx is LibreOffice Calc's conversion of holidays.csv
// (soffice --headless --convert-to xlsx --infilter=CSV:44,34,76,1 holidays.csv): ISO dates
// became date serials with a custom date format, texts shared strings, the blank line a row that
// the workbook leaves out, and the sheet's relationship is "rId2".
TEST(HolidaySpreadsheetParserTest, LibreOfficeWorkbookReadsTheSameRowsAsItsCsv) {
    const std::string csv = testing::readFile(testing::fixturePath("holidays/holidays.csv"));
    const std::string xlsx = testing::readFile(testing::fixturePath("holidays/holidays.xlsx"));
    const Rows expected = {
        {2, "2026-01-01", "New Year holiday"},
        {3, "2026-02-21", "Language Movement Day, observed"},
        {4, "2026-03-26", "Independence & Liberation <Day>"},
        {5, "", "Staff training \"closed\""},
        {6, "2026-12-16", "\xE0\xA6\xAC\xE0\xA6\xBF\xE0\xA6\x9C\xE0\xA6\xAF\xE0\xA6\xBC "
                          "\xE0\xA6\xA6\xE0\xA6\xBF\xE0\xA6\xAC\xE0\xA6\xB8"},
        {7, "2026-12-25", ""},
    };
    EXPECT_EQ(parseHolidaySpreadsheetRows("holidays.csv", csv, "Y-m-d"), expected);
    EXPECT_EQ(expected[0].toJson().dump(),
              R"({"row":2,"date":"2026-01-01","reason":"New Year holiday"})");
    EXPECT_EQ(parseHolidaySpreadsheetRows("holidays.xlsx", xlsx, "Y-m-d"), expected);
    // The workbook's dates follow the organization's pattern; the CSV's texts stay as typed.
    const Rows inDmy = parseHolidaySpreadsheetRows("holidays.xlsx", xlsx, kDmy);
    ASSERT_EQ(inDmy.size(), expected.size());
    EXPECT_EQ(inDmy[0].date, "01/01/2026");
    EXPECT_EQ(inDmy[5].date, "25/12/2026");
}

TEST(HolidaySpreadsheetParserTest, TemplateReadsBackAsItsCsvTemplate) {
    const std::string sample = holidayTemplateDate(utc(2026, 1, 1), kDmy);
    ASSERT_EQ(sample, "01/01/2026");
    const Rows expected = {{2, "01/01/2026", "New Year holiday"}};
    EXPECT_EQ(parseHolidaySpreadsheetRows("holiday-import-template.xlsx",
                                          buildHolidayTemplateXlsx(sample, "New Year holiday"),
                                          kDmy),
              expected);
    EXPECT_EQ(parseCsv("date,reason\r\n01/01/2026,New Year holiday\r\n",
                       "holiday-import-template.csv"),
              expected);
}

// --- File kinds and headers -------------------------------------------------------------------

TEST(HolidaySpreadsheetParserTest, ChoosesTheReaderByTheFileNameExtension) {
    const std::string csv = "date,reason\n01/01/2026,New Year\n";
    const Rows expected = {{2, "01/01/2026", "New Year"}};
    for (const char* name : {"holidays.csv", "Holidays.CSV", "my.holidays.Csv", "csv"}) {
        EXPECT_EQ(parseCsv(csv, name), expected) << name;
    }
    EXPECT_EQ(parseHolidaySpreadsheetRows(
                  "Holidays.XLSX", inlineWorkbook({{"date", "reason"}, {"01/01/2026", "New Year"}}),
                  kDmy),
              expected);
    for (const char* name : {"holidays.xls", "holidays.ods", "holidays.txt", "holidays",
                             "holidays.csv.bak", "holidays.", ""}) {
        EXPECT_EQ(errorOf(name, csv), "Use a CSV or XLSX file.") << name;
    }
}

TEST(HolidaySpreadsheetParserTest, RecognisesHeaderNamesAfterNormalising) {
    struct Case {
        std::string header;
        Rows expected;  // empty: "A date column is required."
    };
    const std::vector<Case> cases = {
        {"date,reason", {{2, "d1", "r1"}}},
        {" Holiday Date , HOLIDAY_REASON ", {{2, "d1", "r1"}}},
        {"DAY;Description", {{2, "d1", "r1"}}},
        {"holiday-date,Note", {{2, "d1", "r1"}}},
        {"date,comment", {{2, "d1", ""}}},          // no reason column
        {"Date (YYYY-MM-DD),reason", {}},           // normalises to "dateyyyymmdd"
        {"\xE0\xA6\xA4\xE0\xA6\xBE\xE0\xA6\xB0\xE0\xA6\xBF\xE0\xA6\x96,reason", {}},  // Bengali
        {"when,reason", {}},
        {"reason,reason", {}},
    };
    for (const Case& c : cases) {
        std::string header = c.header;
        const char delimiter = header.find(';') != std::string::npos ? ';' : ',';
        const std::string csv = header + "\n" + "d1" + delimiter + "r1\n";
        if (c.expected.empty()) {
            EXPECT_EQ(errorOf("h.csv", csv), "A date column is required.") << c.header;
        } else {
            EXPECT_EQ(parseCsv(csv), c.expected) << c.header;
        }
    }
}

TEST(HolidaySpreadsheetParserTest, TakesTheLeftmostMatchingColumns) {
    const std::vector<std::vector<std::string>> sheet = {
        {"Reason", "Notes", "Holiday date", "Date", "Description"},
        {"Founders day", "x", "05/03/2026", "ignored", "ignored too"},
        {"Short row"},
    };
    const Rows expected = {{2, "05/03/2026", "Founders day"}, {3, "", "Short row"}};
    EXPECT_EQ(parseHolidaySpreadsheetRows("h.xlsx", inlineWorkbook(sheet), kDmy), expected);
    EXPECT_EQ(parseCsv("Reason,Notes,Holiday date,Date,Description\n"
                       "Founders day,x,05/03/2026,ignored,ignored too\n"
                       "Short row\n"),
              expected);
}

TEST(HolidaySpreadsheetParserTest, EmptyFilesAndHeaderOnlyFilesGiveNoRows) {
    EXPECT_TRUE(parseCsv("").empty());
    EXPECT_TRUE(parseCsv("\xEF\xBB\xBF").empty());
    EXPECT_TRUE(parseCsv("\r\n\r\n").empty());
    EXPECT_TRUE(parseCsv("date,reason\r\n").empty());
    EXPECT_TRUE(parseHolidaySpreadsheetRows("h.xlsx", inlineWorkbook({{"date", "reason"}}), kDmy)
                    .empty());
    EXPECT_TRUE(parseHolidaySpreadsheetRows("h.xlsx", inlineWorkbook({}), kDmy).empty());
    // A workbook without its worksheet has no rows, and so no header to check.
    EXPECT_TRUE(parseHolidaySpreadsheetRows("h.xlsx", zipOf({{"xl/styles.xml", stylesXml({})}}),
                                            kDmy)
                    .empty());
    // An empty .xlsx file is not a workbook at all.
    EXPECT_THROW(parseHolidaySpreadsheetRows("h.xlsx", "", kDmy), XlsxReadError);
    EXPECT_THROW(parseHolidaySpreadsheetRows("h.xlsx", "date,reason\n", kDmy), XlsxReadError);
}

// --- Row numbers ------------------------------------------------------------------------------

TEST(HolidaySpreadsheetParserTest, NumbersRowsByTheirPlaceInTheSheet) {
    // In a workbook an empty row, and a row of blank cells, still take a number.
    const std::string rows =
        "<row><c t=\"inlineStr\"><is><t>date</t></is></c><c t=\"inlineStr\"><is><t>reason</t>"
        "</is></c></row>"
        "<row><c t=\"inlineStr\"><is><t>01/01/2026</t></is></c></row>"
        "<row/>"
        "<row><c t=\"inlineStr\"><is><t>  </t></is></c><c t=\"s\"><v>0</v></c></row>"
        "<row><c r=\"B9\" t=\"s\"><v>1</v></c></row>";
    const std::string workbook =
        zipOf({{"xl/worksheets/sheet1.xml", sheetXml(rows)},
               {"xl/sharedStrings.xml", sharedStringsXml({" ", " Staff day "})}});
    EXPECT_EQ(parseHolidaySpreadsheetRows("h.xlsx", workbook, kDmy),
              (Rows{{2, "01/01/2026", ""}, {5, "", "Staff day"}}));

    // In a CSV a line of empty fields counts for nothing, but one of blanks does.
    EXPECT_EQ(parseCsv("date,reason\n01/01/2026,\n\n,,\n , \n,Staff day\n"),
              (Rows{{2, "01/01/2026", ""}, {4, "", "Staff day"}}));
}

// --- CSV --------------------------------------------------------------------------------------

TEST(HolidaySpreadsheetParserTest, DetectsTheCsvDelimiter) {
    struct Case {
        const char* name;
        std::string csv;
    };
    const std::vector<Case> cases = {
        {"comma", "date,reason\n01/01/2026,New Year\n"},
        {"semicolon with commas in the text",
         "date;reason\n01/01/2026;New Year, observed\n02/01/2026;Rest, day, off\n"},
        {"tab", "date\treason\n01/01/2026\tNew Year\n"},
        {"vertical bar", "date|reason\n01/01/2026|New Year\n"},
        {"quoted semicolons do not count",
         "date,reason\n01/01/2026,\"New Year; observed; (a; b)\"\n"},
        {"sep line", "sep=;\ndate;reason\n01/01/2026;New Year\n"},
        {"sep line naming a tab", "sep=\t\r\ndate\treason\r\n01/01/2026\tNew Year\r\n"},
        {"sep line after a byte-order mark",
         "\xEF\xBB\xBFsep=|\ndate|reason\n01/01/2026|New Year\n"},
        {"sep line with blanks", "sep= ; \ndate;reason\n01/01/2026;New Year\n"},
    };
    for (const Case& c : cases) {
        const Rows rows = parseCsv(c.csv);
        ASSERT_EQ(rows.size(), c.name == std::string("semicolon with commas in the text") ? 2u : 1u)
            << c.name;
        EXPECT_EQ(rows[0].date, "01/01/2026") << c.name;
        EXPECT_THAT(rows[0].reason, ::testing::StartsWith("New Year")) << c.name;
    }
    // A single column has no delimiter at all: comma is assumed and the text kept whole.
    EXPECT_EQ(parseCsv("date\n01/01/2026 New Year\n"), (Rows{{2, "01/01/2026 New Year", ""}}));
    // The named delimiter wins over what the lines suggest.
    EXPECT_EQ(parseCsv("sep=,\ndate,reason\n01/01/2026,A; B; C; D\n"),
              (Rows{{2, "01/01/2026", "A; B; C; D"}}));
}

TEST(HolidaySpreadsheetParserTest, ReadsQuotedFieldsAndAnyLineEnding) {
    struct Case {
        const char* name;
        std::string csv;
        Rows expected;
    };
    const std::vector<Case> cases = {
        {"doubled quotes", "date,reason\n01/01/2026,\"Say \"\"hi\"\"\"\n",
         {{2, "01/01/2026", "Say \"hi\""}}},
        {"delimiter inside quotes", "date,reason\n\"01/01/2026\",\"New Year, day\"\n",
         {{2, "01/01/2026", "New Year, day"}}},
        {"line break inside quotes", "date,reason\n01/01/2026,\"New\nYear\"\n02/01/2026,x\n",
         {{2, "01/01/2026", "New\nYear"}, {3, "02/01/2026", "x"}}},
        {"CR LF", "date,reason\r\n01/01/2026,a\r\n02/01/2026,b",
         {{2, "01/01/2026", "a"}, {3, "02/01/2026", "b"}}},
        {"CR only", "date,reason\r01/01/2026,a\r02/01/2026,b\r",
         {{2, "01/01/2026", "a"}, {3, "02/01/2026", "b"}}},
        {"quote inside an unquoted field stays", "date,reason\n01/01/2026,5\" shelf\n",
         {{2, "01/01/2026", "5\" shelf"}}},
        {"text after a closing quote joins the field", "date,reason\n01/01/2026,\"New\" Year\n",
         {{2, "01/01/2026", "New Year"}}},
        {"blanks around fields are trimmed", "date , reason\n  01/01/2026 ,\t New Year \n",
         {{2, "01/01/2026", "New Year"}}},
        {"unicode blanks are trimmed", "date,reason\n\xC2\xA0" "01/01/2026\xC2\xA0,x\n",
         {{2, "01/01/2026", "x"}}},
        {"malformed UTF-8 becomes U+FFFD", "date,reason\n01/01/2026,caf\xE9\n",
         {{2, "01/01/2026", "caf\xEF\xBF\xBD"}}},
        {"byte-order mark before the header", "\xEF\xBB\xBF" "date,reason\n01/01/2026,a\n",
         {{2, "01/01/2026", "a"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseCsv(c.csv), c.expected) << c.name;
}

TEST(HolidaySpreadsheetParserTest, RefusesAQuotedFieldThatIsNeverClosed) {
    // Reading on would swallow every later line into one field.
    EXPECT_EQ(errorOf("h.csv", "date,reason\n01/01/2026,\"New Year\n02/01/2026,Rest\n"),
              "The CSV file has a quoted field that is not closed (line 2).");
    EXPECT_THROW(parseCsv("date,reason\n\""), FormatError);
}

// --- Workbook dates ---------------------------------------------------------------------------

TEST(HolidaySpreadsheetParserTest, WritesDateCellsWithTheOrganizationsPattern) {
    struct Case {
        const char* value;
        const char* style;  // the cell format's number format
        std::string pattern;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"46023", "14", "d/m/Y", "01/01/2026"},
        {"46023", "14", "j F Y", "1 January 2026"},
        {"46023", "14", "D, d M y", "Thu, 01 Jan 26"},
        {"46023.75", "14", "d/m/Y", "01/01/2026"},
        {"46023", "22", "Y-m-d", "2026-01-01"},
        {"46023", "164", "d/m/Y", "01/01/2026"},  // custom "[Red]0": the d of Red
        {"46023", "0", "d/m/Y", "46023"},         // plain number format
        {"46023", "165", "d/m/Y", "46023"},       // custom "0.00"
        {"45000.5", "14", "l j n Y", "Wednesday 15 3 2023"},
        {"1e300", "14", "d/m/Y", "1e300"},         // no such date
        {"abc", "14", "d/m/Y", "abc"},
    };
    for (const Case& c : cases) {
        const std::string rows =
            std::string("<row><c t=\"inlineStr\"><is><t>Date</t></is></c></row>") +
            "<row><c r=\"A2\" s=\"1\"><v>" + c.value + "</v></c></row>";
        const std::string workbook = zipOf({
            {"xl/worksheets/sheet1.xml", sheetXml(rows)},
            {"xl/styles.xml", stylesXml({"0", c.style}, {{164, "[Red]0"}, {165, "0.00"}})},
        });
        EXPECT_EQ(parseHolidaySpreadsheetRows("h.xlsx", workbook, c.pattern),
                  (Rows{{2, c.expected, ""}}))
            << c.value << " with format " << c.style << " and pattern " << c.pattern;
    }
}

TEST(HolidaySpreadsheetParserTest, WritesDatesWithEachPatternLetter) {
    struct Case {
        date_pattern::Moment date;
        std::string pattern;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {utc(2026, 1, 1), "d/m/Y", "01/01/2026"},
        {utc(2026, 3, 9, 23), "j.n.y", "9.3.26"},
        {utc(2026, 3, 9), "D, d M Y", "Mon, 09 Mar 2026"},
        {utc(2026, 9, 27), "l, F jS", "Sunday, September 27S"},
        // Neighbouring letters stay separate fields.
        {utc(2026, 3, 9), "mnjdYy", "03390920262" "6"},
        // Letters of other pattern languages and quotes are copied as they are.
        {utc(2026, 3, 9), "'E' yyyy-MM-dd HH:i a z", "'E' 26262626-MarMar-0909 HH:i a z"},
        {utc(2026, 3, 9), "\xE0\xA6\xA4 d", "\xE0\xA6\xA4 09"},
        {utc(999, 12, 31), "Y y", "999 9"},
        {utc(12345, 6, 7), "d/m/Y", "07/06/12345"},
        {utc(2026, 1, 1), "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(holidayTemplateDate(c.date, c.pattern), c.expected) << c.pattern;
    }
}

// --- Template ---------------------------------------------------------------------------------

TEST(HolidaySpreadsheetParserTest, TemplateHasExactlyTheFiveWorkbookParts) {
    const testing::ZipEntries entries =
        testing::unzip(buildHolidayTemplateXlsx("01/01/2026", "New Year holiday"));
    std::vector<std::string> names;
    for (const auto& [name, content] : entries) {
        names.push_back(name);
        EXPECT_TRUE(content.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><")) << name;
        EXPECT_EQ(content.find('\n'), std::string::npos) << name;
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(content.c_str())) << name;
    }
    EXPECT_THAT(names, ElementsAre("[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                   "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml"));

    pugi::xml_document sheet;
    sheet.load_string(entries[4].second.c_str());
    const pugi::xml_node worksheet = sheet.child("worksheet");
    EXPECT_STREQ(worksheet.attribute("xmlns").value(),
                 "http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const pugi::xml_node pane = worksheet.child("sheetViews").child("sheetView").child("pane");
    EXPECT_STREQ(pane.attribute("ySplit").value(), "1");
    EXPECT_STREQ(pane.attribute("topLeftCell").value(), "A2");
    EXPECT_STREQ(pane.attribute("state").value(), "frozen");
    std::vector<std::string> widths;
    for (pugi::xml_node col : worksheet.child("cols").children("col")) {
        widths.push_back(std::string(col.attribute("min").value()) + ":" +
                         col.attribute("width").value());
    }
    EXPECT_THAT(widths, ElementsAre("1:18", "2:32"));
    std::vector<std::string> cells;
    for (pugi::xml_node row : worksheet.child("sheetData").children("row")) {
        for (pugi::xml_node c : row.children("c")) {
            EXPECT_STREQ(c.attribute("t").value(), "inlineStr");
            EXPECT_STREQ(c.child("is").child("t").attribute("xml:space").value(), "preserve");
            cells.push_back(std::string(c.attribute("r").value()) + "=" +
                            c.child("is").child("t").text().get());
        }
    }
    EXPECT_THAT(cells,
                ElementsAre("A1=date", "B1=reason", "A2=01/01/2026", "B2=New Year holiday"));

    pugi::xml_document workbook;
    workbook.load_string(entries[2].second.c_str());
    const pugi::xml_node sheetEntry = workbook.child("workbook").child("sheets").child("sheet");
    EXPECT_STREQ(sheetEntry.attribute("name").value(), "Holidays");
    EXPECT_STREQ(sheetEntry.attribute("r:id").value(), "rId1");
}

TEST(HolidaySpreadsheetParserTest, TemplateTextsReadBackUnchanged) {
    const std::vector<std::pair<std::string, std::string>> samples = {
        {"2026-01-01", "Q&A <day> \"quoted\" & 'single' &amp;"},
        {" 01 Jan 26 ", "  \xE0\xA6\xA8\xE0\xA6\xAC\xE0\xA6\xAC\xE0\xA6\xB0\xE0\xA6\xB7  "},
        {"=1+1", "@SUM(A1)"},
    };
    for (const auto& [date, reason] : samples) {
        const std::string bytes = buildHolidayTemplateXlsx(date, reason);
        const std::string sheet = testing::unzip(bytes)[4].second;
        EXPECT_EQ(sheet.find("'single'"), std::string::npos);  // every markup character escaped
        const Rows rows = parseHolidaySpreadsheetRows("t.xlsx", bytes, kDmy);
        ASSERT_EQ(rows.size(), 1u) << reason;
        // The reader trims, as it does for every cell.
        EXPECT_EQ(rows[0].date, trimUnicodeWhitespace(date));
        EXPECT_EQ(rows[0].reason, trimUnicodeWhitespace(reason));
    }
    // Characters XML cannot hold would make the workbook unreadable; they are replaced.
    const std::string bytes = buildHolidayTemplateXlsx("01/01/2026", "bell\x07 bad\xFF");
    EXPECT_EQ(parseHolidaySpreadsheetRows("t.xlsx", bytes, kDmy),
              (Rows{{2, "01/01/2026", "bell\xEF\xBF\xBD bad\xEF\xBF\xBD"}}));
}

// --- Hostile workbooks ------------------------------------------------------------------------

TEST(HolidaySpreadsheetParserTest, RefusesHostileWorkbooks) {
    // 129 MB of zeros as the worksheet, packed into a few hundred kilobytes.
    const std::string bomb =
        zipOf({{"xl/worksheets/sheet1.xml", std::string(129u << 20, '\0')}}, true, 1);
    ASSERT_LT(bomb.size(), 1u << 20);
    EXPECT_THAT(errorOf("h.xlsx", bomb), HasSubstr("too large to open"));

    const std::string entities =
        "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"01/01/2026\">]>"
        "<worksheet xmlns=\"" + testing::spreadsheetNamespace() +
        "\"><sheetData><row><c t=\"inlineStr\"><is><t>date</t></is></c></row>"
        "<row><c t=\"inlineStr\"><is><t>&a;</t></is></c></row></sheetData></worksheet>";
    EXPECT_THAT(errorOf("h.xlsx", zipOf({{"xl/worksheets/sheet1.xml", entities}})),
                HasSubstr("document type declaration"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
