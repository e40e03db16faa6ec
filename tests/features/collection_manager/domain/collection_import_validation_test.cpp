#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/localization/app_localizations.h"
#include "features/collection_manager/domain/collection_import_validation.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

Library library(std::string id, std::string name) {
    Library value;
    value.id = std::move(id);
    value.name = std::move(name);
    return value;
}

// Rows below carry a Shelf column: the built-in book type requires a shelf location on its copies.
CollectionImportValidationInputs bookInputs(std::vector<Library> libraries = {library("main", "Main Library")}) {
    CollectionImportValidationInputs inputs;
    inputs.materialTypes = builtInCollectionMaterialTypes();
    inputs.libraries = std::move(libraries);
    inputs.materialTypeKey = "book";
    inputs.globalAccessionMode = "auto";
    inputs.today = "2026-12-18";
    return inputs;
}

std::vector<std::string> codesOf(const CollectionImportPreviewRow& row) {
    std::vector<std::string> codes;
    for (const auto& issue : row.issues) codes.push_back(issue.code);
    return codes;
}

CollectionImportValidationResult validateRows(const CollectionImportValidationInputs& inputs, const std::vector<Json>& rows,
                                              std::string_view locale = "en") {
    return CollectionImportValidator(inputs, lookupAppLocalizations(locale)).validate(rows);
}

// The payload a run would send of the row.
Json payloadOf(const CollectionImportValidationInputs& inputs, const CollectionImportPreviewRow& row) {
    return CollectionImportValidator(inputs, lookupAppLocalizations("en")).payloadsOf({&row}).front();
}

TEST(CollectionImportValidationTest, RowsAreCheckedInChunksWithProgressAfterEach) {
    EXPECT_EQ(collectionImportValidationChunkSize(1200), 500u);
    EXPECT_EQ(collectionImportValidationChunkSize(100'000), 2500u);
    EXPECT_EQ(collectionImportValidationChunkSize(1'000'000), 5000u);
    std::vector<Json> rows(1200, Json{{"Title", "T"}, {"Shelf", "S1"}});
    std::vector<std::pair<std::size_t, std::size_t>> reports;
    const auto result = CollectionImportValidator(bookInputs(), lookupAppLocalizations("en"))
                            .validate(rows, [&](std::size_t done, std::size_t total) { reports.emplace_back(done, total); });
    EXPECT_THAT(reports, ElementsAre(std::pair<std::size_t, std::size_t>{500, 1200}, std::pair<std::size_t, std::size_t>{1000, 1200},
                                     std::pair<std::size_t, std::size_t>{1200, 1200}));
    EXPECT_EQ(result.previewRows.back().rowNumber, 1201);
}

TEST(CollectionImportValidationTest, TheInfoMessageCountsReadyRows) {
    std::vector<Json> rows(7, Json{{"Title", "T"}, {"Shelf", "S1"}, {"Library", "Main Library"}});
    rows.push_back({{"Author", "No title"}});
    rows.push_back({{"Title", "T"}, {"Shelf", "S1"}, {"ISBN", "978-0-00-000000-3"}});
    rows.push_back({{"Title", "T"}, {"Shelf", "S1"}, {"Library", "Annex"}});
    const auto result = validateRows(bookInputs(), rows);
    EXPECT_EQ(result.infoMessage, "10 rows checked, 7 ready to import.");
    EXPECT_EQ(validateRows(bookInputs(), {rows.front()}).infoMessage, "1 row checked, 1 ready to import.");
    EXPECT_EQ(result.summary["catalogueRows"], 7);
    EXPECT_EQ(result.summary["requestedCopies"], 7);
    // Without a payload the row has no numbering settings of its own, so manual numbering is assumed;
    // the missing title is its reason, said once.
    EXPECT_THAT(codesOf(result.previewRows[7]), ElementsAre("missing_title_or_isbn", "manual_accession_column_required"));
    EXPECT_FALSE(result.previewRows[7].hasPayload);
    EXPECT_THAT(codesOf(result.previewRows[8]), ElementsAre("invalid_isbn"));
    // The job numbers rows by position; each payload keeps the row of the sheet for its messages.
    EXPECT_EQ(payloadOf(bookInputs(), result.previewRows[2]).at("sourceRowNumber"), 4);
    const auto& unmatched = result.previewRows[9].issues.front();
    EXPECT_EQ(unmatched.code, "library_unmatched");
    EXPECT_EQ(unmatched.fixType, "library");
    EXPECT_THAT(codesOf(result.previewRows[9]), Not(Contains("library_required")));
    EXPECT_EQ(validateRows(bookInputs(), rows, "bn").infoMessage, "10টি সারি যাচাই করা হয়েছে, 7টি আমদানির জন্য প্রস্তুত।");
}

TEST(CollectionImportValidationTest, APublisherLongerThanItsBoundIsRefusedWithItsSentence) {
    const std::vector<Json> rows = {
        {{"Title", "T"}, {"Shelf", "S1"}, {"Library", "Main Library"}, {"Publisher", std::string(40000, 'p')}},
        {{"Title", "T"}, {"Shelf", "S1"}, {"Library", "Main Library"}, {"Publisher", std::string(255, 'p')}}};
    const auto result = validateRows(bookInputs(), rows);
    ASSERT_EQ(codesOf(result.previewRows[0]), std::vector<std::string>{"field_too_long"});
    EXPECT_EQ(result.previewRows[0].issues.front().message, "Publisher cannot exceed 255 characters.");
    EXPECT_TRUE(codesOf(result.previewRows[1]).empty());
}

TEST(CollectionImportValidationTest, ABlankLibraryCellNeedsALibraryOnlyWhenThereIsAChoice) {
    const std::vector<Json> rows = {{{"Title", "T"}, {"Shelf", "S1"}}};
    const auto one = validateRows(bookInputs(), rows);
    EXPECT_TRUE(one.previewRows[0].valid());
    EXPECT_EQ(one.previewRows[0].libraryText, "Main Library");
    const auto two = validateRows(bookInputs({library("main", "Main"), library("branch", "Branch")}), rows);
    EXPECT_THAT(codesOf(two.previewRows[0]), ElementsAre("library_required"));
    EXPECT_EQ(two.previewRows[0].errors, std::vector<std::string>{"Select at least one library."});
}

TEST(CollectionImportValidationTest, AnUnofferedMaterialTypeIsReportedAndTheSelectedTypeUsed) {
    const auto result = validateRows(bookInputs(), {{{"Title", "T"}, {"Shelf", "S1"}, {"Material Type", "Comics"}}});
    const auto& row = result.previewRows[0];
    ASSERT_THAT(codesOf(row), ElementsAre("invalid_import_material_type"));
    EXPECT_EQ(row.issues[0].message,
              "Material type Comics is not available in this import workflow. Use a listed type or open the appropriate import page.");
    EXPECT_EQ(payloadOf(bookInputs(), row)["materialTypeKey"], "book");
}

TEST(CollectionImportValidationTest, CopyIssuesCarryTheirMessages) {
    auto inputs = bookInputs();
    inputs.globalAccessionMode = "manual";
    const auto result = validateRows(inputs, {{{"Title", "T"}, {"Shelf", "S1"}, {"Copies", "3"}, {"Accessions", "A1, A2"}}});
    const auto& issue = result.previewRows[0].issues.front();
    EXPECT_EQ(issue.code, "copy_count_accession_mismatch");
    EXPECT_EQ(issue.message,
              "Copy count 3 conflicts with 2 supplied accessions. Correct the count or accession list before importing.");

    const std::vector<Json> large = {{{"Title", "T"}, {"Shelf", "S1"}, {"Copies", "1500"}}};
    EXPECT_THAT(codesOf(validateRows(bookInputs(), large).previewRows[0]),
                ElementsAre("copy_count_too_large", "copy_count_too_large"));
    auto newspapers = bookInputs();
    newspapers.materialTypeKey = "newspaper";
    EXPECT_THAT(codesOf(validateRows(newspapers, large).previewRows[0]), IsEmpty());
    newspapers.periodicalMode = true;
    EXPECT_THAT(codesOf(validateRows(newspapers, large).previewRows[0]), ElementsAre("copy_count_too_large"));
}

TEST(CollectionImportValidationTest, CoverWarningsDependOnTheCoverArchive) {
    const std::vector<Json> rows = {{{"Title", "A"}, {"Shelf", "S1"}, {"Cover", "covers/a.jpg"}}, {{"Title", "B"}, {"Shelf", "S1"}}};
    const auto withoutZip = validateRows(bookInputs(), rows);
    for (const auto& row : withoutZip.previewRows) {
        EXPECT_THAT(codesOf(row), ElementsAre("cover_zip_missing"));
        EXPECT_TRUE(row.issues[0].ignorable);
        EXPECT_TRUE(row.valid());  // warnings do not block validity
    }
    auto inputs = bookInputs();
    inputs.coverZipName = "covers.zip";
    inputs.coverImageReferences = {{"other.jpg", "/staged/other.jpg"}};
    const auto missing = validateRows(inputs, rows);
    EXPECT_THAT(codesOf(missing.previewRows[0]), ElementsAre("cover_file_missing"));
    EXPECT_EQ(missing.previewRows[0].warnings, std::vector<std::string>{"Cover file \"a.jpg\" was not found in the cover ZIP."});
    EXPECT_THAT(codesOf(missing.previewRows[1]), IsEmpty());

    inputs.coverImageReferences["a.jpg"] = "/staged/a.jpg";
    const auto found = validateRows(inputs, rows);
    EXPECT_EQ(payloadOf(inputs, found.previewRows[0])["dataFields"]["basic"]["coverImage"]["localPath"], "/staged/a.jpg");
}

TEST(CollectionImportValidationTest, FileConflictsFollowFixes) {
    const std::vector<Json> rows = {{{"Title", "A"}, {"Shelf", "S1"}, {"Accession Number", "A-1"}},
                                    {{"Title", "B"}, {"Shelf", "S1"}, {"Accession Number", "a-1"}},
                                    {{"Title", "C"}, {"Shelf", "S1"}, {"Accession Number", "A-3"}}};
    const CollectionImportValidator validator(bookInputs(), lookupAppLocalizations("en"));
    auto result = validator.validate(rows);
    EXPECT_THAT(codesOf(result.previewRows[0]), ElementsAre("file_accession_conflict"));
    EXPECT_EQ(result.previewRows[0].errors.front(),
              "Accession A-1 is also used in this library in spreadsheet row(s) 3. Give each copy a unique accession and "
              "validate again.");
    EXPECT_EQ(result.previewRows[1].issues.front().value, "A-1");
    EXPECT_THAT(codesOf(result.previewRows[2]), IsEmpty());

    auto previewRows = result.previewRows;
    previewRows[1] = validator.buildPreviewRow(previewRows[1], Json{{"accessionNumber", "A-2"}}, previewRows);
    EXPECT_EQ(previewRows[1].sourceRow.json()["Accession Number"], "A-2");
    validator.applyFileConflicts(previewRows);
    for (const auto& row : previewRows) EXPECT_TRUE(row.valid()) << row.rowNumber;
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
