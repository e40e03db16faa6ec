#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/localization/app_localizations.h"
#include "features/collection_manager/domain/collection_import_copies.h"
#include "features/collection_manager/domain/collection_import_preview.h"
#include "features/collection_manager/domain/collection_import_preview_index.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using ::testing::ElementsAre;

CollectionImportPreviewRow previewRow(long long number, std::vector<CollectionImportIssue> issues = {}) {
    CollectionImportPreviewRow row;
    row.rowNumber = number;
    row.title = "Title " + std::to_string(number);
    row.hasPayload = true;
    row.issues = std::move(issues);
    for (const auto& issue : row.issues) (issue.severity == "warning" ? row.warnings : row.errors).push_back(issue.message);
    row.sourceRow = Json{{"Title", row.title}};
    return row;
}

CollectionImportIssue issue(std::string code, std::string severity, std::string field, std::string value,
                            std::string fixType = "text") {
    CollectionImportIssue result;
    result.code = std::move(code);
    result.severity = severity;
    result.field = std::move(field);
    result.value = std::move(value);
    result.message = result.code + " message";
    result.fixType = std::move(fixType);
    result.ignorable = severity == "warning";
    return result;
}

std::vector<long long> numbersAt(const std::vector<CollectionImportPreviewRow>& rows, const std::vector<std::size_t>& at) {
    std::vector<long long> numbers;
    for (const std::size_t i : at) numbers.push_back(rows[i].rowNumber);
    return numbers;
}

CollectionImportValidationInputs bookInputs() {
    CollectionImportValidationInputs inputs;
    inputs.materialTypes = builtInCollectionMaterialTypes();
    Library main;
    main.id = "main";
    main.name = "Main Library";
    inputs.libraries = {main};
    inputs.materialTypeKey = "book";
    inputs.globalAccessionMode = "auto";
    inputs.today = "2026-12-18";
    return inputs;
}

TEST(CollectionImportPreviewPageTest, FilterSearchAndPagesComeFromTheHeldRows) {
    std::vector<CollectionImportPreviewRow> rows;
    for (long long number = 2; number < 2 + 130; ++number) {
        if (number % 5 == 0) {
            rows.push_back(previewRow(number, {issue("invalid_isbn", "error", "isbn", "1")}));
        } else if (number % 7 == 0) {
            rows.push_back(previewRow(number, {issue("cover_zip_missing", "warning", "coverImage", "a.png", "cover")}));
        } else {
            rows.push_back(previewRow(number));
        }
    }
    rows[3].issues.push_back(issue("cover_zip_missing", "warning", "coverImage", "b.png", "cover"));
    rows[3].warnings.push_back("both");  // row 5 has an error and a warning
    auto page = collectionImportPreviewPage(rows, "all", "", 99);
    EXPECT_EQ(page.pageCount, 6);
    EXPECT_EQ(page.shownPage, 5);
    EXPECT_EQ(page.rows.size(), 5u);
    EXPECT_EQ(page.errorPageCount, 6);
    const auto errors = collectionImportPreviewPage(rows, "errors", "", 0);
    EXPECT_EQ(errors.filteredRows, 26u);
    EXPECT_EQ(errors.pageCount, 2);
    EXPECT_EQ(errors.errorPageCount, 2);
    const auto warnings = collectionImportPreviewPage(rows, "warnings", "", 0);
    for (const std::size_t i : warnings.rows) EXPECT_TRUE(rows[i].errors.empty());
    const auto ready = collectionImportPreviewPage(rows, "ready", "", 0);
    EXPECT_EQ(ready.filteredRows, 130u - 26u);
    const auto clean = collectionImportPreviewPage(rows, "warnings", "", 0);
    EXPECT_EQ(clean.errorPageCount, 0);
    EXPECT_THAT(numbersAt(rows, collectionImportPreviewPage(rows, "all", " 12 ", 0).rows), ElementsAre(12, 112, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129));
    EXPECT_EQ(collectionImportPreviewPage(rows, "all", "INVALID_ISBN MESS", 0).filteredRows, 26u);
    EXPECT_TRUE(collectionImportPreviewPage({}, "all", "", 3).rows.empty());
    const auto counts = collectionImportPreviewCounts(rows);
    EXPECT_EQ(counts.valid, 104u);
    EXPECT_FALSE(counts.allReady);
}

TEST(CollectionImportPreviewPageTest, CsvCellsAreQuotedAndIssueCellsGuarded) {
    const std::vector<std::vector<std::string>> rows{{"a,b", "say \"hi\"", "two\nlines", "  lead"},
                                                     {"=SUM(A1)", " \t+1", "-", "@cmd"}};
    EXPECT_EQ(collectionImportToCsv(rows, false),
              "\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",  lead\r\n=SUM(A1), \t+1,-,@cmd");
    EXPECT_EQ(collectionImportToCsv(rows, true),
              "\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",  lead\r\n'=SUM(A1),' \t+1,-,'@cmd");
    std::vector<CollectionImportPreviewRow> preview{previewRow(2), previewRow(3, {issue("invalid_isbn", "error", "isbn", "1"),
                                                                                   issue("cover_zip_missing", "warning", "coverImage", "")})};
    preview[1].isbn = "1";
    const auto table = collectionImportIssuesTable(preview, false);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_THAT(table[0], ElementsAre("Row", "Title", "ISBN", "Cover", "Digital File", "Issues"));
    EXPECT_THAT(table[1], ElementsAre("3", "Title 3", "1", "", "", "invalid_isbn message | cover_zip_missing message"));
    EXPECT_EQ(collectionImportIssuesTable(preview, true)[0][2], "ISSN");
    EXPECT_EQ(collectionImportTemplateFileName("ebook"), "collection-import-ebook-template.csv");
    EXPECT_EQ(collectionImportIssuesFileName("2026-12-19"), "collection-import-issues-2026-12-19.csv");
    EXPECT_TRUE(collectionImportShowsIssn(" Newspaper "));
    EXPECT_FALSE(collectionImportShowsIssn("book"));
}

TEST(CollectionImportPreviewPageTest, FixSimilarRowsTouchesRowsWithTheSameIssueAndValue) {
    std::vector<CollectionImportPreviewRow> rows{
        previewRow(2, {issue("invalid_isbn", "error", "isbn", "12345")}),
        previewRow(3, {issue("invalid_isbn", "error", "isbn", "12345")}),
        previewRow(4, {issue("invalid_isbn", "error", "isbn", "99999")}),
        previewRow(5, {issue("invalid_isbn", "error", "isbn", "12345")}),
        previewRow(6, {issue("library_unmatched", "error", "isbn", "12345")}),
        previewRow(7),
    };
    rows[0].sourceRow.own()["ISBN"] = "12345";
    rows[1].sourceRow.own()["I.S.B.N."] = " 12345 ";  // the normal form of the header matches
    rows[2].sourceRow.own()["ISBN"] = "99999";
    // Row 5's cell is blank: its issue's value counts.
    CollectionImportFix fix;
    fix.applySimilar = true;
    fix.key = "isbn";
    fix.issueCode = "invalid_isbn";
    EXPECT_THAT(numbersAt(rows, collectionImportFixTouchedRows(rows, rows[0], fix)), ElementsAre(2, 3, 5));
    CollectionImportFix single;
    EXPECT_THAT(numbersAt(rows, collectionImportFixTouchedRows(rows, rows[2], single)), ElementsAre(4));
}

TEST(CollectionImportPreviewPageTest, IgnoringImageWarningsTouchesOnlyWarningsOfThatKind) {
    std::vector<CollectionImportPreviewRow> rows{
        previewRow(2, {issue("cover_zip_missing", "warning", "coverImage", "a.png", "cover")}),
        previewRow(3, {issue("digital_zip_missing", "warning", "digitalFile", "a.pdf", "digital")}),
        previewRow(4, {issue("cover_file_missing", "warning", "coverImage", "b.png", "cover")}),
        previewRow(5),
    };
    CollectionImportFix fix;
    fix.ignoreAllImageWarnings = true;
    fix.key = "coverImage";
    fix.fixType = "cover";
    EXPECT_THAT(numbersAt(rows, collectionImportFixTouchedRows(rows, rows[0], fix)), ElementsAre(2, 4));
    CollectionImportFix column;
    column.applyColumn = true;
    column.key = "coverImage";
    EXPECT_EQ(collectionImportFixTouchedRows(rows, rows[0], column).size(), 4u);
}

// A fix of one row carries only the rows it changes: the row itself and the row whose file
// conflict it ends, which loses its conflict too; untouched rows are not copied.
TEST(CollectionImportPreviewPageTest, AFixOfOneRowCarriesTheRowsWhoseConflictsItChanges) {
    const CollectionImportValidator validator(bookInputs(), lookupAppLocalizations("en"));
    std::vector<Json> source;
    for (int i = 0; i < 40; ++i) {
        source.push_back({{"Title", "T" + std::to_string(i)}, {"Shelf", "S1"}, {"Accession Number", "N-" + std::to_string(i)}});
    }
    source[5]["Accession Number"] = "N-30";
    auto rows = validator.validate(source).previewRows;
    ASSERT_FALSE(rows[5].valid());
    ASSERT_FALSE(rows[30].valid());
    CollectionImportFix fix;
    fix.columnUpdates = Json{{"accessionNumber", "N-5"}};
    fix.key = "accessionNumber";
    auto result = applyCollectionImportFix(rows, rows[5], fix, validator, {});
    std::vector<std::size_t> positions;
    for (const auto& [position, row] : result.changedRows) positions.push_back(position);
    EXPECT_THAT(positions, ElementsAre(5, 30));
    ASSERT_TRUE(result.row);
    EXPECT_TRUE(result.row->valid());
    EXPECT_EQ(result.summary["catalogueRows"], 40);
    const auto replaced = std::move(result).applyTo(rows);
    for (const auto& row : rows) EXPECT_TRUE(row.valid()) << row.rowNumber;
    EXPECT_EQ(rows[5].sourceRow.json()["Accession Number"], "N-5");
    // The rows replaced come back as they were, for the caller to let go of.
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_EQ(replaced[0].rowNumber, 7);
    EXPECT_EQ(replaced[0].sourceRow.json()["Accession Number"], "N-30");
    EXPECT_FALSE(replaced[0].valid());
    EXPECT_EQ(replaced[1].rowNumber, 32);
    EXPECT_FALSE(replaced[1].valid());
}

std::string issuesText(const CollectionImportPreviewRow& row) {
    std::string text;
    for (const auto& issue : row.issues) text += issue.code + "|" + issue.value + "|" + issue.message + "\n";
    for (const auto& error : row.errors) text += "E:" + error + "\n";
    return text;
}

// Fixes carry the summary and the file's accessions from one to the next and read only the rows
// they change; after each, the rows and the summary are those a check of the whole list gives.
TEST(CollectionImportPreviewPageTest, FixesKeptUpToDateRowByRowAgreeWithACheckOfAllRows) {
    CollectionImportValidationInputs inputs = bookInputs();
    Library branch;
    branch.id = "branch";
    branch.name = "Branch";
    inputs.libraries.push_back(branch);
    const CollectionImportValidator validator(inputs, lookupAppLocalizations("en"));
    std::vector<Json> source;
    for (int i = 0; i < 60; ++i) {
        Json row = {{"Title", "T" + std::to_string(i)}, {"Shelf", "S1"}, {"Library", i % 7 == 0 ? "Main Library, Branch" : "Main Library"}};
        // Rows 0-9 are numbered automatically; the others bring their accessions, ten of them "X-1".
        if (i >= 10) row["Accession Number"] = i % 5 == 0 ? "X-1" : "N-" + std::to_string(i);
        if (i % 4 == 0) row["Remarks"] = "r";
        source.push_back(std::move(row));
    }
    source[12]["Accession Number"] = "n- 13";  // row 13's accession in another form
    auto validated = validator.validate(source);
    auto rows = validated.previewRows;
    ASSERT_TRUE(validated.index);
    std::shared_ptr<CollectionImportPreviewIndex> index = validated.index;

    const auto expectAgreement = [&](const Json& summary, const std::string& step) {
        auto checked = rows;
        validator.applyFileConflicts(checked);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(issuesText(rows[i]), issuesText(checked[i])) << step << " row " << rows[i].rowNumber;
        }
        std::vector<CollectionImportPlannedRow> planned;
        for (const auto& row : checked) planned.push_back({row.valid(), row.plan.get()});
        EXPECT_EQ(summary.dump(), collectionImportPreviewSummary(planned).dump()) << step;
    };
    expectAgreement(validated.summary, "validated");
    ASSERT_FALSE(rows[12].valid());
    ASSERT_FALSE(rows[15].valid());

    struct Step {
        std::size_t row;
        Json updates;
        bool column = false;
    };
    const std::vector<Step> steps = {
        {12, {{"accessionNumber", "N-12"}}},       // ends a conflict of two rows
        {11, {{"accessionNumber", "X-1"}}},        // joins the ten rows of "X-1", shown among the first six
        {15, {{"accessionNumber", "N-15"}}},       // leaves them; row 20 becomes the first
        {20, {{"accessionNumber", "N-20"}}},       // the first row of "X-1" leaves: "X-1" is written by another
        {3, {{"accessionNumber", "N-21"}}},        // an automatic row takes another row's accession
        {14, {{"Remarks", "new"}}},                // a new mapping list
        {0, {{"Remarks", ""}}, true},              // the whole column
        {7, {{"Cover", "a.png"}}},                 // a cover cell: rows rebuilt later miss the archive
        {8, {{"Title", "Renamed"}}},
        {7, {{"Cover", ""}}},
        {9, {{"Title", "Renamed"}}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        CollectionImportFix fix;
        fix.columnUpdates = steps[i].updates;
        fix.key = steps[i].updates.begin().key();
        fix.applyColumn = steps[i].column;
        auto carried = applyCollectionImportFix(rows, rows[steps[i].row], fix, validator, {}, index);
        auto fresh = applyCollectionImportFix(rows, rows[steps[i].row], fix, validator, {});
        EXPECT_EQ(carried.summary.dump(), fresh.summary.dump()) << "step " << i;
        ASSERT_TRUE(carried.row && fresh.row);
        EXPECT_EQ(issuesText(*carried.row), issuesText(*fresh.row)) << "step " << i;
        index = carried.index;
        const Json summary = carried.summary;
        std::move(carried).applyTo(rows);
        expectAgreement(summary, "step " + std::to_string(i));
    }
    EXPECT_TRUE(rows[12].valid());
    EXPECT_EQ(rows[8].warnings.size(), 1u);  // the cover archive it was asked for
    EXPECT_TRUE(rows[9].warnings.empty());
    EXPECT_FALSE(rows[3].valid());  // it shares "N-21" with row 23
    EXPECT_FALSE(rows[21].valid());
}

TEST(CollectionImportPreviewPageTest, SkippingAColumnRebuildsEveryRowInGroupsOf75) {
    const CollectionImportValidator validator(bookInputs(), lookupAppLocalizations("en"));
    std::vector<Json> source(5000, Json{{"Title", "T"}, {"Shelf", "S1"}, {"ISBN", "12345"}});
    const auto validated = validator.validate(source);
    ASSERT_EQ(validated.previewRows.front().issues.front().code, "invalid_isbn");
    CollectionImportFix fix;
    fix.columnUpdates = Json{{"isbn", ""}};
    fix.applyColumn = true;
    fix.key = "isbn";
    std::vector<long long> reports;
    auto result = applyCollectionImportFix(validated.previewRows, validated.previewRows[10], fix, validator,
                                                 [&](const CollectionImportProgress& progress) {
                                                     EXPECT_EQ(progress.phase, "fixing");
                                                     EXPECT_EQ(progress.total, 5000);
                                                     reports.push_back(progress.processed);
                                                 });
    ASSERT_EQ(reports.size(), 1u + 67u);
    EXPECT_EQ(reports[0], 0);
    EXPECT_EQ(reports[1], 75);
    EXPECT_EQ(reports[2], 150);
    EXPECT_EQ(reports.back(), 5000);
    EXPECT_EQ(result.touched, 5000u);
    ASSERT_TRUE(result.row);
    EXPECT_EQ(result.row->rowNumber, validated.previewRows[10].rowNumber);
    EXPECT_TRUE(result.row->issues.empty());
    EXPECT_EQ(result.summary["catalogueRows"], 5000);
    auto rows = validated.previewRows;
    std::move(result).applyTo(rows);
    EXPECT_TRUE(collectionImportPreviewCounts(rows).allReady);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
