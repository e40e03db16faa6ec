#include <gtest/gtest.h>

#include "core/errors/errors.h"
#include "core/utils/xlsx_reader.h"
#include "core/utils/zip_memory_writer.h"
#include "features/staff_accounts/data/staff_import_reader.h"
#include "support/fixture_files.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace staff_import;
using Rows = std::vector<std::vector<std::string>>;

std::string fixture(std::string_view name) {
    return testing::readFile(testing::fixturePath(std::string("staff_import/") + std::string(name)));
}

std::string refusal(std::string_view fileName, std::string_view bytes) {
    try {
        parseSpreadsheetBytes(fileName, bytes, "d/m/Y");
    } catch (const std::exception& error) {
        return error.what();
    }
    return "read";
}

TEST(StaffImportReader, CsvDelimiterIsTheMostFrequentCandidateOfTheFirstEightLines) {
    struct Case {
        std::string text;
        char delimiter;
    };
    const std::vector<Case> cases = {
        {"a;b;c\n1;2,3\n", ';'},
        {"a,b;c\n", ','},        // a tie goes to the earlier candidate
        {"name\nKarim\n", ','},  // none at all
        {"a\tb\tc\r\n1\t2\t3\r\n", '\t'},
        {"a|b|c\n", '|'},
        // Quoted delimiters count too.
        {"\"x;y;z\",b\n", ';'},
        // Only the first eight lines are looked at.
        {"a\nb\nc\nd\ne\nf\ng\nh,\ni;;;\n", ','},
    };
    for (const auto& c : cases) EXPECT_EQ(detectDelimiter(c.text), c.delimiter) << c.text;
}

TEST(StaffImportReader, CsvWithByteOrderMarkAndQuotedDelimiterReadsCleanHeadersAndWholeFields) {
    const ParsedSpreadsheet sheet = parseSpreadsheetBytes("staff.csv", fixture("bom_semicolon.csv"), "d/m/Y");
    EXPECT_EQ(sheet.headers, (std::vector<std::string>{"Full Name", "Email", "Note"}));
    ASSERT_EQ(sheet.rows.size(), 1u);
    EXPECT_EQ(sheet.rows[0], (std::vector<std::string>{"Jahan; Nusrat", "nusrat@example.com", "a, b"}));

    const ParsedSpreadsheet oneColumn = parseSpreadsheetBytes("x.csv", "Full Name\n Karim \n\n", "d/m/Y");
    EXPECT_EQ(oneColumn.headers, (std::vector<std::string>{"Full Name"}));
    EXPECT_EQ(oneColumn.rows, (Rows{{"Karim"}}));
}

TEST(StaffImportReader, CleaningDropsBlankAndGuidanceRowsAndReshapesToTheHeaders) {
    const ParsedSpreadsheet sheet = parseSpreadsheetBytes("guide.CSV", fixture("guidance.csv"), "d/m/Y");
    EXPECT_EQ(sheet.headers, (std::vector<std::string>{"Staff ID", "Full Name", "Email"}));
    // The template's guidance row and a row of guidance cells only are dropped; one ordinary
    // value keeps a row.
    EXPECT_EQ(sheet.rows, (Rows{{"Required: yes", "Karim", "karim@example.com"}}));

    const ParsedSpreadsheet shaped = parseSpreadsheetBytes("a.csv", "A,B,C\n1\n1,2,3,4\n", "d/m/Y");
    EXPECT_EQ(shaped.rows, (Rows{{"1", "", ""}, {"1", "2", "3"}}));

    const ParsedSpreadsheet headerOnly = parseSpreadsheetBytes("a.csv", "A,B\n", "d/m/Y");
    EXPECT_TRUE(headerOnly.rows.empty());
}

TEST(StaffImportReader, GuidanceRowNeedsEveryFilledCellToStartWithTheWord) {
    struct Case {
        std::vector<std::string> row;
        bool guidance;
    };
    const std::vector<Case> cases = {
        {{"Optional", "", " REQUIRED "}, true},
        {{"Required: name", "optional-x"}, true},
        {{"Optional - blank uses Main Library"}, true},
        {{"Required for Create mode"}, true},
        {{"Requiredness"}, false},
        {{"Optionally"}, false},
        {{"Required", "Karim"}, false},
        {{"", " "}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(isGuidanceRow(c.row), c.guidance) << c.row.front();
}

TEST(StaffImportReader, ExtensionChoosesTheReader) {
    EXPECT_EQ(refusal("staff.xls", "anything"), kLegacyExcelMessage);
    EXPECT_EQ(refusal("staff.txt", "Full Name\nKarim\n"), kUnreadableSpreadsheetMessage);
    EXPECT_EQ(refusal("staff", "Full Name\nKarim\n"), kUnreadableSpreadsheetMessage);
    EXPECT_EQ(refusal("blank.csv", ",,\n , \n"), kUnreadableSpreadsheetMessage);
    EXPECT_EQ(refusal("empty.csv", ""), kUnreadableSpreadsheetMessage);
    // Upper-case extensions read like lower-case ones.
    const ParsedSpreadsheet sheet = parseSpreadsheetBytes("STAFF.XLSX", fixture("staff.xlsx"), "d/m/Y");
    EXPECT_EQ(sheet.headers.front(), "Full Name");
    // A damaged workbook is refused with the archive reader's own words.
    EXPECT_THROW(parseSpreadsheetBytes("bad.xlsx", std::string(64, 'x'), "d/m/Y"), XlsxReadError);
}

TEST(StaffImportReader, XlsxReadsSharedStringsDateStylesAndCellReferences) {
    const Rows rows = parseXlsxRows(fixture("staff.xlsx"), "d/m/Y");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Full Name", "Email", "DOJ", "Staff ID"}));
    // Runs of one shared string join; style 14 is a date, an unstyled number stays a number.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Nusrat Jahan", "nusrat@example.com", "01/01/2024", "45292"}));
    // Shared-string indexes past the end or negative read as empty; a custom "dd/mm/yyyy" style
    // is a date; a lower-case reference counts; a cell without a reference is skipped.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"", "", "25/12/2025"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"", "", "only C"}));

    EXPECT_EQ(parseXlsxRows(fixture("staff.xlsx"), "Y-m-d")[1][2], "2024-01-01");
}

TEST(StaffImportReader, XlsxFallsBackToTheFirstWorksheetFile) {
    EXPECT_EQ(parseXlsxRows(fixture("seventh_sheet.xlsx"), "d/m/Y"), (Rows{{"Full Name"}, {"Seventh Sheet"}}));
    EXPECT_TRUE(parseXlsxRows(writeZipInMemory({{"xl/workbook.xml", "<workbook/>"}}), "d/m/Y").empty());
}

TEST(StaffImportReader, OdsCapsRepeatsAndReadsDateAndStringValues) {
    const Rows rows = parseOdsRows(fixture("repeats.ods"), "d/m/Y");
    // header + 5 + 20 (500 capped) + the mixed row + 20 (1000 capped); the repeated blank filler
    // and the second table add nothing.
    ASSERT_EQ(rows.size(), 1u + 5 + 20 + 1 + 20);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Five"}));
    EXPECT_EQ(rows[5], rows[1]);
    EXPECT_EQ(rows[6], (std::vector<std::string>{"Five hundred"}));
    const auto& mixed = rows[26];
    ASSERT_EQ(mixed.size(), 2u + 3 + 100);
    EXPECT_EQ(mixed[0], "25/12/2025");
    EXPECT_EQ(mixed[1], "from attribute");
    EXPECT_EQ(mixed[2], "x");
    EXPECT_EQ(mixed[4], "x");
    EXPECT_EQ(mixed[5], "y");
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"Thousand"}));
}

TEST(StaffImportReader, OdsWithoutContentOrTableHasNoRows) {
    EXPECT_TRUE(parseOdsRows(writeZipInMemory({{"mimetype", "x"}}), "d/m/Y").empty());
    EXPECT_TRUE(parseOdsRows(writeZipInMemory({{"content.xml", "<office:document-content/>"}}), "d/m/Y").empty());
    // A document type declaration is refused rather than parsed.
    const std::string doctype = "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><x/>";
    EXPECT_THROW(parseOdsRows(writeZipInMemory({{"content.xml", doctype}}), "d/m/Y"), XlsxReadError);
}

TEST(StaffImportReader, DatePatternsNormaliseByTheReplacementTable) {
    struct Case {
        std::string pattern;
        std::string normalized;
        std::string example;  // 25 December 2025
    };
    const std::vector<Case> cases = {
        {"d/m/Y", "dd/MM/yyyy", "25/12/2025"},
        {"Y-m-d", "yyyy-MM-dd", "2025-12-25"},
        {"M j, Y", "MMM d, yyyy", "Dec 25, 2025"},
        {"D, j M Y", "EEE, d MMM yyyy", "Thu, 25 Dec 2025"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalizeDatePattern(c.pattern), c.normalized) << c.pattern;
        EXPECT_EQ(formatDate({2025, 12, 25}, c.pattern), c.example) << c.pattern;
    }
}

TEST(StaffImportReader, PhotoArchiveKeysImagesByLowerCaseBaseName) {
    PhotoMap photos;
    readPhotoArchive(fixture("photos.zip"), photos);
    // The later of two same-named images wins; text files, folders and climbing names are skipped.
    EXPECT_EQ(photos, (PhotoMap{{"nusrat.jpg", "root copy"}}));
}

TEST(StaffImportReader, PhotoArchiveBoundsAreCheckedBeforeInflating) {
    PhotoMap photos{{"old.png", "old"}};
    BoundedZipLimits small;
    small.maxArchiveBytes = 100;
    EXPECT_THROW(readPhotoArchive(fixture("photos.zip"), photos, small), BoundedZipError);

    BoundedZipLimits fewEntries;
    fewEntries.maxEntries = 2;
    EXPECT_THROW(readPhotoArchive(fixture("photos.zip"), photos, fewEntries), BoundedZipError);

    // Declared sizes: one image over the cap, or all together over the unpacked limit.
    const std::string big = writeZipInMemory({{"a.png", std::string(600, 'a')}, {"b.png", std::string(600, 'b')}});
    BoundedZipLimits perImage;
    perImage.maxEntryBytes = 500;
    EXPECT_THROW(readPhotoArchive(big, photos, perImage), BoundedZipError);
    BoundedZipLimits together;
    together.maxUnpackedBytes = 1000;
    EXPECT_THROW(readPhotoArchive(big, photos, together), BoundedZipError);
    EXPECT_EQ(photos, (PhotoMap{{"old.png", "old"}}));

    EXPECT_THROW(readPhotoArchive("not a zip archive at all, just text", photos), BoundedZipError);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
