// Every part of every checked row (issues, messages, payload, plan) over a varied set of files and
// settings, held against the results recorded in tests/fixtures/collection_import. The row checks
// are tuned for speed; this keeps what they answer the same to the byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/localization/app_localizations.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/collection_import_preview.h"
#include "features/collection_manager/domain/collection_import_preview_index.h"
#include "features/collection_manager/domain/collection_import_run.h"
#include "features/collection_manager/domain/collection_import_rows.h"
#include "features/collection_manager/domain/collection_import_run_rows.h"
#include "features/collection_manager/domain/collection_import_shared_plans.h"
#include "features/collection_manager/domain/collection_import_validation.h"
#include "features/collection_manager/domain/periodical_import_run.h"
#include "support/golden_json.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

Library resultsLibrary(std::string id, std::string name) {
    Library value;
    value.id = std::move(id);
    value.name = std::move(name);
    return value;
}

// A sheet: the same twenty headers on every row, cells that vary from row to row (blank titles,
// bad and numeric ISBNs, odd copy counts, accession lists, unknown libraries and types).
std::vector<Json> resultsSheetRows() {
    const std::vector<std::string> isbns = {"", "978-0-14-143951-8", "12345", "9.780000000002E+12", "9.78E+12",
                                            "080442957x", "9780000000002"};
    const std::vector<std::string> copies = {"1", "2", "", "0", "2.5", "-1", "1500", "2.0"};
    const std::vector<std::string> accessions = {"", "A1", "A1, A2", "a 1", "A1;;A3", "ACC-7", "B1|B2|B1"};
    const std::vector<std::string> libraries = {"Main Library", "", "main library", "Annex", "Main Library, Branch",
                                                "Nowhere"};
    const std::vector<std::string> types = {"", "", "book", "Ebook", "Comics", "journal", "Donated Item"};
    std::vector<Json> rows;
    for (int i = 0; i < 28; ++i) {
        const auto at = [i](const std::vector<std::string>& values, int step) {
            return values[static_cast<std::size_t>(i * step) % values.size()];
        };
        Json row = Json::object();
        row["Title"] = i % 9 == 4 ? "" : "Title " + std::to_string(i);
        row["Author"] = "Author " + std::to_string(i % 5);
        row["ISBN"] = at(isbns, 1);
        row["Library"] = at(libraries, 1);
        row["Copies"] = at(copies, 3);
        row["Accession Number"] = at(accessions, 2);
        row["Shelf Location"] = i % 4 == 1 ? "" : "S-" + std::to_string(i % 3);
        row["Publisher"] = "Publisher " + std::to_string(i % 2);
        row["Publication Year"] = std::to_string(1990 + i);
        row["Date"] = i % 3 == 0 ? "15/01/2024" : "2024.02.0" + std::to_string(1 + i % 9);
        row["Cover"] = i % 5 == 0 ? "covers\\Cover" + std::to_string(i) + ".JPG" : "";
        row["File Name"] = i % 6 == 2 ? "book" + std::to_string(i) + ".pdf" : "";
        row["Material Type"] = at(types, 1);
        row["Subject"] = "Subject";
        row["Price"] = i % 2 ? "12.50" : "";
        row["Barcode"] = "BC-" + std::to_string(i);
        row["Donor"] = i % 3 == 1 ? "" : "Friends of the library";
        row["Issue Date"] = i % 4 == 3 ? "" : "01/0" + std::to_string(1 + i % 9) + "/2025";
        row["ISSN"] = i % 7 == 6 ? "1234-5678" : "";
        row["Call Number"] = "020." + std::to_string(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Rows of a JSON file: each with its own headers, some repeated in other spellings, numbered
// accession columns, values that are no text, and rows that are no objects.
std::vector<Json> resultsJsonRows() {
    std::vector<Json> rows = {
        {{"title", "Shelved twice"}, {"Shelf", "A"}, {"Shelf Location", "B"}, {"shelf_location", "C"}},
        {{"Title", "Two authors"}, {"Author", "X"}, {"Authors", "Y"}, {"Copies", 2}, {"Accessions", "N1, N2"}},
        {{"Title", "Numbered"}, {"Accession 1", "K1"}, {"Accession 2", "K2"}, {"Copy 3 Accession Number", "K3"},
         {"Shelf", "S"}},
        {{"Title", "Numbered and listed"}, {"Accession 10", "M10"}, {"Accession 2", "M2"}, {"Accessions", "M1"},
         {"Shelf", "S"}},
        {{"Title", 12345}, {"ISBN", 9780000000002.0}, {"Copies", 3.0}, {"Shelf", nullptr}, {"Year", 2001}},
        {{"Title", "Nested"}, {"Subject", Json::array({"a", "b"})}, {"Remarks", Json{{"k", 1}}}, {"Shelf", "S"}},
        Json(3),
        Json("text row"),
        Json::object(),
        {{"ISBN", "978-0-14-143951-8"}, {"Shelf", "S"}, {"Library", "Branch"}},
        {{"ISSN", "0028-0836"}, {"Material Type", "newspaper"}, {"Issue Date", "2025-03-01"}, {"Volume", "7"}},
        {{"Title", "Periodical copies"}, {"Material Type", "Journal"}, {"Copies", "3"}, {"Accessions", "J1,J2,J3"}},
        {{"Title", "Custom fields"}, {"Material Type", "donated"}, {"Donor", "Ada"}, {"Donation Note", "Gift"},
         {"Donation-Note", "Again"}, {"Condition Code", "G"}},
        {{"Title", "Custom blank"}, {"Material Type", "Donated Item"}, {"Donor", "  "}, {"Copies", "2"},
         {"Accessions", "D1, D2"}},
        {{"Title", "Label and key"}, {"donationNote", "by key"}, {"Donation Note", "by label"}, {"Shelf", "S"}},
        {{"Title", "Conflict one"}, {"Accession Number", "ACC 1"}, {"Copies", "1"}, {"Shelf", "S"}},
        {{"Title", "Conflict two"}, {"Accession Number", "acc1"}, {"Copies", "1"}, {"Shelf", "S"},
         {"Library", "Main Library"}},
        {{"Title", "Conflict three"}, {"Accession Number", "ACC1"}, {"Copies", "1"}, {"Shelf", "S"}},
        {{"Title", "Digital"}, {"Material Type", "ebook"}, {"File", "docs/Book.PDF"}, {"File Type", "PDF"},
         {"URL", "https://example.org/b"}},
        {{"Title", "Cover found"}, {"Image", "a.jpg"}, {"Shelf", "S"}, {"Library ID", "branch"}},
        {{" Title ", "Padded"}, {"TITLE", "Upper"}, {"Shelf", "S"}, {"Notes", "n"}, {"Remarks", "r"}},
        {{"Title", "Dates"}, {"Acquisition Date", "3/4/2024"}, {"Publication Date", "2024-13-40"}, {"Shelf", "S"}},
        {{"Título", "Other script"}, {"বিষয়", "বই"}, {"Title", "Bengali headers"}, {"Shelf", "S"}},
        {{"Title", "Many copies"}, {"Copies", "4"}, {"Shelf", "S"}, {"Barcode", "B"}, {"RFID", "R"}},
    };
    return rows;
}

// A type of the organization's own: a required field with a default, one without, a hidden one,
// one whose label is a header of the sheet, and copy fields of its own.
CollectionMaterialTypePreset resultsDonatedType() {
    CollectionMaterialTypePreset type;
    type.key = "donated";
    type.name = "Donated Item";
    type.nature = "Physical";
    type.format = "Print";
    type.userDefined = true;
    type.dataFields = std::make_shared<const Json>(Json{
        {"additional",
         Json::array({Json{{"key", "donor"}, {"label", "Donor"}, {"type", "Text"}, {"required", true}, {"visible", true}},
                      Json{{"key", "donationNote"}, {"label", "Donation Note"}, {"type", "Text"}, {"visible", true}},
                      Json{{"key", "conditionCode"}, {"label", "Condition Code"}, {"type", "Text"}, {"required", true},
                           {"defaultValue", "U"}, {"visible", true}},
                      Json{{"key", "secret"}, {"label", "Secret"}, {"type", "Text"}, {"visible", false}},
                      Json{{"key", "subjectLine"}, {"label", "Subject"}, {"type", "Text"}, {"visible", true}}})}});
    type.copyFields = std::make_shared<const Json>(Json{
        {"custom", Json::array({Json{{"key", "plate"}, {"label", "Book Plate"}, {"required", true}, {"defaultValue", "Yes"}},
                                Json{{"key", "donorCopy"}, {"label", "Donor"}},
                                Json{{"key", "hiddenCopy"}, {"label", "Barcode"}, {"visible", false}}})}});
    return type;
}

struct ResultsCase {
    std::string name;
    std::string locale;
    CollectionImportValidationInputs inputs;
};

std::vector<ResultsCase> resultsCases() {
    std::vector<ResultsCase> cases;
    {
        CollectionImportValidationInputs inputs;
        inputs.materialTypes = builtInCollectionMaterialTypes();
        inputs.libraries = {resultsLibrary("main", "Main Library")};
        inputs.materialTypeKey = "book";
        inputs.globalAccessionMode = "auto";
        inputs.today = "2026-12-18";
        cases.push_back({"one library, automatic numbering", "en", std::move(inputs)});
    }
    {
        CollectionImportValidationInputs inputs;
        inputs.materialTypes = builtInCollectionMaterialTypes();
        inputs.materialTypes.push_back(resultsDonatedType());
        inputs.libraries = {resultsLibrary("main", "Main Library"), resultsLibrary("branch", "Branch")};
        inputs.materialTypeKey = "donated";
        inputs.globalAccessionMode = "manual";
        inputs.datePattern = "m/d/Y";
        inputs.today = "2026-12-18";
        inputs.coverZipName = "covers.zip";
        inputs.coverImageReferences = {{"a.jpg", "/staged/a.jpg"}, {"cover0.jpg", "data:image/jpeg;base64,AAAA"},
                                       {"cover10.jpg", Json{{"url", "https://files.example.org/c10"}, {"id", 10}}}};
        inputs.digitalZipName = "files.zip";
        inputs.digitalFileNames = {"book.pdf", "book2.pdf"};
        cases.push_back({"two libraries, manual numbering, own type, archives", "bn", std::move(inputs)});
    }
    {
        CollectionImportValidationInputs inputs;
        inputs.materialTypes = builtInCollectionMaterialTypes();
        inputs.libraries = {resultsLibrary("main", "Main Library"), resultsLibrary("branch", "Branch")};
        inputs.materialTypeKey = "newspaper";
        inputs.periodicalMode = true;
        inputs.globalAccessionMode = "manual";
        inputs.entryPreferences = Json{
            {"byMaterialType",
             {{"journal", {{"accessionSettings", {{"mode", "auto"}, {"prefix", "J-"}, {"totalDigits", 3}}}}}}}};
        inputs.today = "2026-12-18";
        cases.push_back({"periodicals page", "ar", std::move(inputs)});
    }
    return cases;
}

std::string resultsHash(const std::string& text) {
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return std::to_string(hash);
}

// One line per row: its number, its issue codes and a hash of all it holds (texts, issues with
// their messages, source row, plan and payload), so a difference anywhere in a row shows.
Json resultsRow(const CollectionImportValidator& validator, const CollectionImportPreviewRow& row) {
    Json issues = Json::array();
    for (const auto& issue : row.issues) {
        issues.push_back({issue.code, issue.severity, issue.field, issue.value, issue.message, issue.fixType, issue.ignorable});
    }
    const Json text = {{"row", row.rowNumber},
                       {"title", row.title},
                       {"isbn", row.isbn},
                       {"issn", row.issn},
                       {"library", row.libraryText},
                       {"cover", row.coverName},
                       {"digital", row.digitalFileName},
                       {"issues", std::move(issues)},
                       {"errors", row.errors},
                       {"warnings", row.warnings},
                       {"source", row.sourceRow.json()},
                       {"plan", row.plan ? *row.plan : Json()},
                       {"payload", row.hasPayload ? validator.payloadsOf({&row}).front() : Json()}};
    std::vector<std::string> codes;
    for (const auto& issue : row.issues) codes.push_back(issue.code);
    return std::to_string(row.rowNumber) + " " + join(codes, ",") + " " + resultsHash(text.dump());
}

Json resultsOf(const CollectionImportValidator& validator, const CollectionImportValidationResult& result) {
    Json rows = Json::array();
    for (const auto& row : result.previewRows) rows.push_back(resultsRow(validator, row));
    return {{"info", result.infoMessage}, {"summary", result.summary.dump()}, {"rows", std::move(rows)}};
}

TEST(CollectionImportValidationResultsTest, EveryRowAnswersAsRecorded) {
    std::vector<Json> rows = resultsSheetRows();
    for (auto& row : resultsJsonRows()) rows.push_back(std::move(row));
    Json recorded = Json::array();
    for (const auto& check : resultsCases()) {
        const CollectionImportValidator validator(check.inputs, lookupAppLocalizations(check.locale));
        CollectionImportValidationResult result = validator.validate(rows);
        Json entry = {{"case", check.name}, {"validated", resultsOf(validator, result)}};

        // Fixes rebuild rows through the same checks with the row's own mappings.
        CollectionImportFix skipIsbn;
        skipIsbn.columnUpdates = Json{{"isbn", ""}};
        skipIsbn.applyColumn = true;
        skipIsbn.key = "isbn";
        CollectionImportFix shelf;
        shelf.columnUpdates = Json{{"shelfLocation", "Fixed shelf"}, {"Donor", "Someone"}, {"accessionNumber", "Z9"}};
        CollectionImportFix library;
        library.columnUpdates = Json{{"library", "Branch"}, {"Copies", "1"}};
        library.applyColumn = true;
        library.key = "library";
        Json fixes = Json::array();
        for (const auto* fix : {&skipIsbn, &shelf, &library}) {
            auto fixed = applyCollectionImportFix(result.previewRows, result.previewRows[2], *fix, validator, {}, result.index);
            Json changed = Json::array();
            for (const auto& [position, row] : fixed.changedRows) changed.push_back(resultsRow(validator, row));
            fixes.push_back({{"summary", fixed.summary.dump()}, {"changed", std::move(changed)}});
            result.index = fixed.index;
            std::move(fixed).applyTo(result.previewRows);
        }
        entry["fixes"] = std::move(fixes);
        recorded.push_back(std::move(entry));
    }
    testing::expectMatchesGolden("collection_import/validation_results.json", recorded);
}

// Rows meant to pass the checks under each case's settings: libraries, copies with their
// accessions, covers found in the archive, files, own and periodical types, dates.
std::vector<Json> resultsReadyRows() {
    const std::vector<std::string> libraries = {"Main Library", "Branch", "Main Library, Branch", ""};
    const std::vector<std::string> covers = {"a.jpg", "cover0.jpg", "cover10.jpg", ""};
    const std::vector<std::string> types = {"", "book", "ebook", "Donated Item", "journal", "newspaper"};
    std::vector<Json> rows;
    for (int i = 0; i < 24; ++i) {
        const auto at = [i](const std::vector<std::string>& values) { return values[static_cast<std::size_t>(i) % values.size()]; };
        const bool two = i % 3 == 1;
        Json row = Json::object();
        row["Title"] = "Ready " + std::to_string(i);
        row["ISBN"] = i % 2 ? "978-0-14-143951-8" : "";
        row["ISSN"] = i % 5 == 4 ? "0028-0836" : "";
        row["Library"] = at(libraries);
        row["Copies"] = two ? "2" : "1";
        row["Accession Number"] = two ? "R" + std::to_string(i) + "a, R" + std::to_string(i) + "b" : "R" + std::to_string(i);
        row["Shelf Location"] = "S-" + std::to_string(i % 4);
        row["Cover"] = at(covers);
        row["File Name"] = i % 4 == 2 ? "book.pdf" : "";
        row["Material Type"] = at(types);
        row["Donor"] = "Ada";
        row["Book Plate"] = i % 2 ? "Yes" : "";
        row["Issue Date"] = "01/0" + std::to_string(1 + i % 9) + "/2025";
        row["Acquisition Date"] = "15/01/2024";
        row["Publication Year"] = std::to_string(1980 + i);
        row["Price"] = i % 3 ? "12.50" : "";
        rows.push_back(std::move(row));
    }
    return rows;
}

// What a run hands the job: every row appended (its hash, the start of its append), the processing
// call's size and the appended row count, through the collections page's run and, for a
// periodicals case, through the periodicals page's run.
Json resultsAppended(const std::shared_ptr<const CollectionImportValidator>& validator,
                     const std::vector<CollectionImportPreviewRow>& checked, bool periodical) {
    Json appended = Json::array();
    long long rows = 0;
    int limit = 0;
    CollectionImportJobCalls calls;
    calls.createJob = [](long long, const std::string&) { return Json{{"job", {{"id", "job-1"}, {"status", "ready"}}}}; };
    calls.fetchJob = [](const std::string&) { return Json{{"job", {{"id", "job-1"}, {"status", "ready"}}}}; };
    calls.appendRows = [&](const std::string&, const Json& chunk, long long start) {
        for (const auto& row : chunk) appended.push_back(std::to_string(start) + " " + resultsHash(row.dump()));
        rows += static_cast<long long>(chunk.size());
        return Json{{"job", {{"id", "job-1"}, {"status", "ready"}}}, {"appended", chunk.size()}};
    };
    calls.startJob = [](const std::string&) { return Json{{"job", {{"id", "job-1"}, {"status", "processing"}}}}; };
    calls.processJob = [&](const std::string&, int size) {
        limit = size;
        return Json{{"processed", rows},
                    {"hasMore", false},
                    {"summary", {{"processed", rows}, {"imported", rows}, {"duplicates", 0}, {"failed", 0}}}};
    };
    const auto snapshot = std::make_shared<const std::vector<CollectionImportPreviewRow>>(checked);
    if (periodical) {
        const periodicals::PeriodicalArrivalStamp stamp{"2026-12-18T09:00:00.000000Z", 1'797'584'400'000'000LL};
        periodicals::runPeriodicalImportRows("titles.csv", 100, collectionImportRunRows(validator, snapshot),
                                             CalendarDate{2026, 12, 18}, stamp, calls, {});
    } else {
        CollectionImportAttemptSlot slot;
        CollectionImportRunHooks hooks;
        hooks.newIdempotencyKey = [] { return std::string("collection-import-results"); };
        hooks.sleep = [](int) {};
        runCollectionImportRows(collectionImportRunRows(validator, snapshot), calls, slot, hooks,
                                lookupAppLocalizations("en"));
    }
    return {{"rows", rows}, {"processingLimit", limit}, {"appended", std::move(appended)}};
}

// The rows a run appends are those the checks made, to the byte: as checked, and after fixes
// rebuilt some of them.
TEST(CollectionImportValidationResultsTest, RunsAppendTheRowsAsRecorded) {
    std::vector<Json> rows = resultsSheetRows();
    for (auto& row : resultsJsonRows()) rows.push_back(std::move(row));
    for (auto& row : resultsReadyRows()) rows.push_back(std::move(row));
    Json recorded = Json::array();
    for (const auto& check : resultsCases()) {
        const auto validator = std::make_shared<const CollectionImportValidator>(check.inputs,
                                                                                 lookupAppLocalizations(check.locale));
        CollectionImportValidationResult result = validator->validate(rows);
        Json entry = {{"case", check.name},
                      {"validated", resultsAppended(validator, result.previewRows, false)}};
        if (check.inputs.periodicalMode) entry["periodicals"] = resultsAppended(validator, result.previewRows, true);
        CollectionImportFix shelf;
        shelf.columnUpdates = Json{{"shelfLocation", "Fixed shelf"}, {"Donor", "Someone"}, {"accessionNumber", "Z9"}};
        shelf.applyColumn = true;
        shelf.key = "shelfLocation";
        auto fixed = applyCollectionImportFix(result.previewRows, result.previewRows[2], shelf, *validator, {}, result.index);
        std::move(fixed).applyTo(result.previewRows);
        entry["fixed"] = resultsAppended(validator, result.previewRows, false);
        recorded.push_back(std::move(entry));
    }
    testing::expectMatchesGolden("collection_import/appended_rows.json", recorded);
}

// A run knows its rows as checked: the same checked rows again resume its job; the file checked
// again, or a fix to one of its rows, makes other rows.
TEST(CollectionImportValidationResultsTest, ARunKnowsItsRowsAsCheckedAndNotByTheirContent) {
    std::vector<Json> rows = resultsReadyRows();
    const ResultsCase check = resultsCases().front();
    const auto validator = std::make_shared<const CollectionImportValidator>(check.inputs, lookupAppLocalizations(check.locale));
    const auto checked = std::make_shared<std::vector<CollectionImportPreviewRow>>(validator->validate(rows).previewRows);
    const CollectionImportRunRows first = collectionImportRunRows(validator, checked);
    ASSERT_FALSE(first.empty());
    const CollectionImportAttempt attempt(first.identity(), "k", "Stopped.");
    EXPECT_TRUE(attempt.matches(collectionImportRunRows(validator, checked)));

    const auto again = std::make_shared<const std::vector<CollectionImportPreviewRow>>(validator->validate(rows).previewRows);
    EXPECT_EQ(collectionImportRunRows(validator, again).payloads(0, first.size()), first.payloads(0, first.size()));
    EXPECT_FALSE(attempt.matches(collectionImportRunRows(validator, again)));

    CollectionImportFix shelf;
    shelf.columnUpdates = Json{{"shelfLocation", "Moved"}};
    const std::size_t position = static_cast<std::size_t>(
        std::find_if(checked->begin(), checked->end(), [](const CollectionImportPreviewRow& row) { return row.valid(); }) -
        checked->begin());
    auto fixed = applyCollectionImportFix(*checked, (*checked)[position], shelf, *validator, {});
    std::move(fixed).applyTo(*checked);
    EXPECT_FALSE(attempt.matches(collectionImportRunRows(validator, checked)));
}

// Checked rows that read their cells from the file's rows (a sheet, or a JSON file's objects)
// answer as rows that hold a copy; a fix changes only the rows it rebuilt, and checking again after
// fixes (twice) reads the file's rows with the fixed rows in their place.
TEST(CollectionImportValidationResultsTest, RowsReadFromTheFileAnswerAsRowsHoldingACopy) {
    const std::vector<Json> objects = resultsSheetRows();
    std::vector<std::string> headers;
    for (const auto& [header, cell] : objects.front().items()) headers.push_back(header);
    auto sheet = std::make_shared<CollectionImportRows>(headers, false);
    for (const auto& row : objects) {
        std::vector<std::string> cells;
        for (const auto& header : headers) cells.push_back(row.at(header).get<std::string>());
        sheet->appendSheetRow(cells);
    }
    std::vector<Json> jsonRows = resultsJsonRows();
    const auto file = std::make_shared<const CollectionImportRows>(jsonRows);
    for (const auto& check : resultsCases()) {
        SCOPED_TRACE(check.name);
        const CollectionImportValidator validator(check.inputs, lookupAppLocalizations(check.locale));
        for (const auto& read : {std::shared_ptr<const CollectionImportRows>(sheet), file}) {
            CollectionImportValidationResult copied = validator.validate(read->toJson());
            CollectionImportValidationResult kept = validator.validate(read);
            EXPECT_EQ(resultsOf(validator, kept).dump(), resultsOf(validator, copied).dump());
            CollectionImportFix shelf;
            shelf.columnUpdates = Json{{"shelfLocation", "Fixed shelf"}};
            auto fixedCopy = applyCollectionImportFix(copied.previewRows, copied.previewRows[2], shelf, validator, {});
            auto fixedKept = applyCollectionImportFix(kept.previewRows, kept.previewRows[2], shelf, validator, {});
            std::move(fixedCopy).applyTo(copied.previewRows);
            std::move(fixedKept).applyTo(kept.previewRows);
            EXPECT_EQ(resultsOf(validator, kept).dump(), resultsOf(validator, copied).dump());
            EXPECT_EQ(kept.previewRows[3].sourceRow.json(), (*read)[3]);

            std::shared_ptr<const CollectionImportRows> again = read;
            for (const std::size_t position : {std::size_t{5}, std::size_t{2}}) {
                std::vector<Json> sources;
                for (const auto& row : copied.previewRows) sources.push_back(row.sourceRow.json());
                again = collectionImportRowsAfterFixes(kept.previewRows, again);
                EXPECT_EQ(again->toJson(), sources);
                copied = validator.validate(sources);
                kept = validator.validate(again);
                EXPECT_EQ(resultsOf(validator, kept).dump(), resultsOf(validator, copied).dump());
                EXPECT_EQ(collectionImportRowsAfterFixes(kept.previewRows, again), again);  // nothing changed since
                CollectionImportFix library;
                library.columnUpdates = Json{{"library", "Branch"}, {"Copies", "1"}};
                fixedCopy = applyCollectionImportFix(copied.previewRows, copied.previewRows[position], library, validator, {});
                fixedKept = applyCollectionImportFix(kept.previewRows, kept.previewRows[position], library, validator, {});
                std::move(fixedCopy).applyTo(copied.previewRows);
                std::move(fixedKept).applyTo(kept.previewRows);
            }
        }
    }
}

// Rows of one kind hold one plan between them, rows of another kind a plan of their own, and a
// fix's rebuilt rows do so too.
TEST(CollectionImportValidationResultsTest, RowsOfOneKindShareOnePlan) {
    std::vector<Json> rows;
    for (int copy = 0; copy < 3; ++copy) {
        for (auto& row : resultsSheetRows()) rows.push_back(std::move(row));
    }
    for (const auto& check : resultsCases()) {
        SCOPED_TRACE(check.name);
        const CollectionImportValidator validator(check.inputs, lookupAppLocalizations(check.locale));
        const CollectionImportValidationResult result = validator.validate(rows);
        const auto expectShared = [](const std::vector<CollectionImportPreviewRow>& checked) {
            std::map<std::string, std::set<const Json*>> heldByValue;
            for (const auto& row : checked) {
                ASSERT_NE(row.plan, nullptr);
                heldByValue[row.plan->dump()].insert(row.plan.get());
            }
            for (const auto& [value, held] : heldByValue) EXPECT_EQ(held.size(), 1U) << value;
            EXPECT_LT(heldByValue.size(), checked.size());
        };
        expectShared(result.previewRows);

        std::vector<std::size_t> positions(rows.size());
        for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
        expectShared(validator.rebuiltPreviewRows(result.previewRows, positions, Json{{"shelfLocation", "Moved"}},
                                                  positions.size(), {}));
    }
}

TEST(CollectionImportValidationResultsTest, SharedPlansMatchByValueAndKeepEveryValuePastTheKindsKept) {
    CollectionImportSharedPlans plans;
    const auto planOf = [](long long copies) { return Json{{"mode", "manual"}, {"copies", copies}}; };
    const auto first = plans.share(planOf(1));
    EXPECT_EQ(plans.share(planOf(1)), first);
    EXPECT_NE(plans.share(planOf(2)), first);
    EXPECT_EQ(plans.share(planOf(1)), first);
    for (long long copies = 3; copies < 200; ++copies) {
        const auto shared = plans.share(planOf(copies));
        EXPECT_EQ(*shared, planOf(copies));
    }
    EXPECT_EQ(plans.kinds(), CollectionImportSharedPlans::kKindsKept);
    EXPECT_EQ(plans.share(planOf(2)), plans.share(planOf(2)));
    EXPECT_EQ(*plans.share(planOf(500)), planOf(500));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
