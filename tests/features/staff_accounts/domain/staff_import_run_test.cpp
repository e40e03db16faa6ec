#include <gtest/gtest.h>

#include "features/staff_accounts/domain/staff_import_run.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace staff_import;

PreviewRow row(int number, std::string name, std::string email) {
    PreviewRow r;
    r.rowNumber = number;
    r.name = std::move(name);
    r.email = std::move(email);
    r.roleName = "Librarian";
    r.libraryNames = "Main Library";
    r.statusText = "OK";
    return r;
}

TEST(StaffImportRun, AnswersTurnRowsImportedOrFailedAndCountTheProgress) {
    std::vector<PreviewRow> rows = {row(2, "A", "a@x.org"), row(3, "B", "b@x.org"), row(4, "C", "c@x.org")};
    StaffAccount saved;
    saved.id = "acc";
    ImportProgress progress{3, 0, 0, 0};
    progress = applyRowResult(rows[0], {saved, std::nullopt}, progress, "Imported", std::string(kRowNotImported));
    progress = applyRowResult(rows[1], {std::nullopt, std::string("  E-mail is taken. ")}, progress, "Imported",
                              std::string(kRowNotImported));
    progress = applyRowResult(rows[2], {}, progress, "Imported", std::string(kRowNotImported));
    EXPECT_EQ(progress.saved, 1);
    EXPECT_EQ(progress.failed, 2);
    EXPECT_TRUE(progress.finished());
    EXPECT_EQ(progress.percent(), 100);
    EXPECT_TRUE(rows[0].imported);
    EXPECT_EQ(rows[0].statusText, "Imported");
    EXPECT_EQ(rows[1].errors, (std::vector<std::string>{"E-mail is taken."}));
    EXPECT_FALSE(rows[1].valid);
    EXPECT_EQ(rows[2].statusText, "This row could not be imported.");
    EXPECT_FALSE(allRowsReadyToImport(rows));
    EXPECT_EQ((ImportProgress{0, 0, 0, 0}).percent(), 0);
    EXPECT_EQ((ImportProgress{3, 1, 1, 0}).percent(), 33);

    const ImportReportTexts texts{"Row", "Name", "Email", "Contact Number", "Role", "Libraries", "Errors", "Imported",
                                  std::string(kRowNotImported)};
    const SpreadsheetTable report = importReportTable(rows, texts);
    ASSERT_EQ(report.size(), 4u);
    EXPECT_EQ(report[0][1], "Result");
    EXPECT_EQ(report[1][1], "Imported");
    EXPECT_EQ(report[2][1], "This row could not be imported.");
    EXPECT_EQ(report[2][7], "E-mail is taken.");

    const SpreadsheetTable errors = errorReportTable(rows, {"Row", "Name", "Email", "Errors", "Suggested Fix", "Fix it."});
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[1], (std::vector<std::string>{"3", "B", "b@x.org", "E-mail is taken.", "Fix it."}));
}

TEST(StaffImportRun, CsvFilesQuoteEveryCellAndGuardFormulasInReportsOnly) {
    const SpreadsheetTable table = {{"Row", "Name"}, {"2", "Say \"hi\""}, {"", "=HYPERLINK(\"x\")"}, {"@a", "+880"}};
    EXPECT_EQ(toCsv(table, true),
              "\"Row\",\"Name\"\r\n\"2\",\"Say \"\"hi\"\"\"\r\n\"\",\"'=HYPERLINK(\"\"x\"\")\"\r\n\"'@a\",\"'+880\"");
    EXPECT_EQ(toCsv(table, false).substr(toCsv(table, false).rfind("\r\n") + 2), "\"@a\",\"+880\"");
    EXPECT_EQ(toCsv({}, true), "");
}

TEST(StaffImportRun, TemplateRowsReadBackThroughTheImport) {
    ImportInputs inputs;
    inputs.defaultCountry = CountryService::getByCode("BD");
    const SpreadsheetTable empty = templateTable(inputs);
    ASSERT_EQ(empty.size(), 3u);
    ASSERT_EQ(empty[2].size(), 11u);
    EXPECT_EQ(empty[2][4], "+880");
    EXPECT_EQ(empty[2][5], "Librarian");
    EXPECT_EQ(empty[2][6], "Main Library");
    EXPECT_EQ(empty[2][7], "25/12/2025");
    EXPECT_EQ(formatExample("M j, Y"), "Dec 25, 2025");

    StaffRole role;
    role.id = "r";
    role.name = "Cataloguer";
    Library main;
    main.id = "l";
    main.name = "Central";
    inputs.roles = {role};
    inputs.libraries = {main};
    const SpreadsheetTable table = templateTable(inputs);
    EXPECT_EQ(table[2][5], "Cataloguer");
    EXPECT_EQ(table[2][6], "Central");

    // Every header is known, the guidance row is dropped and the example is a ready row.
    const ParsedSpreadsheet sheet = parseSpreadsheetBytes("t.csv", toCsv(table, false), inputs.dateFormat);
    ASSERT_EQ(sheet.rows.size(), 1u);
    const std::vector<std::string> fields = mapHeaders(sheet.headers);
    EXPECT_EQ(std::count(fields.begin(), fields.end(), std::string(kIgnoredField)), 0);
    const auto rows = buildPreview(inputs, ImportMode::Create, {{"nusrat-jahan.webp", "img"}}, sheet, fields);
    EXPECT_TRUE(allRowsReadyToImport(rows)) << rows[0].statusText;
    EXPECT_EQ(rows[0].dateOfJoining, "2025-12-25");
    EXPECT_EQ(importReportFileName("2026-01-31"), "staff-import-report-2026-01-31.csv");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
