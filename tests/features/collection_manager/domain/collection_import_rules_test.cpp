#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/errors/errors.h"
#include "features/collection_manager/domain/collection_import_attempt.h"
#include "features/collection_manager/domain/collection_import_rules.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

Library library(std::string id, std::string name) {
    Library value;
    value.id = std::move(id);
    value.name = std::move(name);
    return value;
}

TEST(CollectionImportRulesTest, LibraryCellsNameLibrariesByIdOrNameInAnyCase) {
    const std::vector<Library> libraries = {library("l1", "Main Library"), library("l2", "Branch")};
    EXPECT_THAT(matchCollectionImportLibraryIds("branch; MAIN LIBRARY", libraries), ElementsAre("l2", "l1"));
    EXPECT_THAT(matchCollectionImportLibraryIds("l1|Main Library,,", libraries), ElementsAre("l1"));
    EXPECT_THAT(matchCollectionImportLibraryIds("Branch; Annex", libraries), IsEmpty());
    EXPECT_THAT(resolveCollectionImportLibraryIds("  ", {library("l1", "Main")}), ElementsAre("l1"));
    EXPECT_THAT(resolveCollectionImportLibraryIds("", libraries), IsEmpty());
    EXPECT_EQ(collectionImportLibraryDisplay(Json{{"libraryIds", {" l2 ", "gone", "l1"}}}, libraries), "Branch, Main Library");
    EXPECT_TRUE(hasCollectionImportTargetLibrary(Json{{"libraryIds", {"", "l1"}}}));
    EXPECT_FALSE(hasCollectionImportTargetLibrary(Json{{"libraryIds", {" "}}}));
}

TEST(CollectionImportRulesTest, IsbnCellsIncludingSpreadsheetNumbers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"9.780000000002E+12", "9780000000002"},
        {"9780000000002.0", "9780000000002"},
        {"9.78E+12", "9.78E+12"},  // the spreadsheet rounded digits away
        {" 0-306-40615-2 ", "0306406152"},
        {"0 8044 2957 x", "080442957X"},
        {"978-0-00-000000-3", "978-0-00-000000-3"},  // wrong check digit
        {"9,780,000,000,002", "9780000000002"},
        {"1.23E+4", "1.23E+4"},
        {"ISBN 9780000000002", "ISBN 9780000000002"},
    };
    for (const auto& [cell, expected] : cases) EXPECT_EQ(normalizeCollectionImportIsbn(cell), expected) << cell;
    EXPECT_EQ(expandSpreadsheetIsbnNumber("9.7800000000020E+12"), "9780000000002");
    EXPECT_FALSE(expandSpreadsheetIsbnNumber("9.780000000002E+200"));
    EXPECT_FALSE(expandSpreadsheetIsbnNumber("97800000000.5"));
    EXPECT_TRUE(isValidCollectionImportIsbn("080442957x"));
}

TEST(CollectionImportRulesTest, FixSignaturesMatchCaseAndSpacesOnly) {
    const auto signature = collectionImportIssueFixSignature("Required_Import_Field", "genre", " Fiction ");
    EXPECT_TRUE(collectionImportIssueFixMatches(signature, collectionImportIssueFixSignature("required_import_field", "GENRE", "fiction")));
    EXPECT_FALSE(collectionImportIssueFixMatches(signature, collectionImportIssueFixSignature("required_import_field", "genre", "poetry")));
    EXPECT_FALSE(collectionImportIssueFixMatches(collectionImportIssueFixSignature("", "genre", ""),
                                                 collectionImportIssueFixSignature("", "genre", "")));
    EXPECT_EQ(collectionImportMatchValue("  ", {" ", " B ", "C"}), "B");

    const auto parsed = std::make_shared<const CollectionImportRows>(std::vector<Json>{{{"Title", "As read"}}});
    const std::vector<Json> edited = {{{"Title", "Fixed"}}};
    EXPECT_EQ(collectionImportRowsForValidation(edited, true, parsed)->toJson(), edited);
    EXPECT_EQ(collectionImportRowsForValidation(edited, false, parsed), parsed);
    EXPECT_EQ(collectionImportRowsForValidation({}, true, parsed), parsed);
}

struct FakeJobs {
    std::vector<std::string> calls;
    Json createAnswer = {{"job", {{"id", "job-1"}, {"status", "draft"}}}};
    Json fetchAnswer = {{"job", {{"id", "job-1"}, {"status", "draft"}}}};
    std::optional<long long> appendedOverride;
    bool failAppend = false;

    CollectionImportAttempt::CreateJob create() {
        return [this](const std::string& key) {
            calls.push_back("create " + key);
            return createAnswer;
        };
    }
    CollectionImportAttempt::FetchJob fetch() {
        return [this](const std::string& id) {
            calls.push_back("fetch " + id);
            return fetchAnswer;
        };
    }
    CollectionImportAttempt::AppendRows append() {
        return [this](const std::string& id, const Json& rows, long long start) {
            calls.push_back("append " + id + " " + std::to_string(rows.size()) + "@" + std::to_string(start));
            if (failAppend) throw std::runtime_error("network down");
            return Json{{"appended", appendedOverride.value_or(static_cast<long long>(rows.size()))}};
        };
    }
};

std::vector<CollectionImportRow> rowsOf(int count) {
    std::vector<CollectionImportRow> rows;
    for (int i = 0; i < count; ++i) rows.push_back(std::make_shared<const Json>(Json{{"title", "T" + std::to_string(i)}}));
    return rows;
}

TEST(CollectionImportAttemptTest, ARetryAfterAFailedAppendResumesTheSameJob) {
    const auto rows = rowsOf(5);
    CollectionImportAttempt attempt(rows, "collection-import-k1", "Stopped.");
    FakeJobs jobs;
    attempt.open(jobs.create(), jobs.fetch());
    attempt.append(0, {rows.begin(), rows.begin() + 2}, jobs.append());
    jobs.failAppend = true;
    EXPECT_THROW(attempt.append(2, {rows.begin() + 2, rows.end()}, jobs.append()), std::runtime_error);
    EXPECT_EQ(attempt.appendedRows(), 2u);

    jobs.failAppend = false;
    ASSERT_TRUE(attempt.matches(rows));
    attempt.open(jobs.create(), jobs.fetch());
    attempt.append(attempt.appendedRows(), {rows.begin() + 2, rows.end()}, jobs.append());
    EXPECT_THAT(jobs.calls, ElementsAre("create collection-import-k1", "append job-1 2@1", "append job-1 3@3",
                                        "fetch job-1", "append job-1 3@3"));
    EXPECT_EQ(attempt.appendedRows(), 5u);
}

TEST(CollectionImportAttemptTest, InconsistentAnswersStopWithTheFailureMessage) {
    const auto rows = rowsOf(3);
    const auto expectStopped = [](const std::function<void()>& step) {
        try {
            step();
            ADD_FAILURE() << "no error";
        } catch (const StateError& error) {
            EXPECT_STREQ(error.what(), "Stopped.");
        }
    };
    {
        CollectionImportAttempt attempt(rows, "k", "Stopped.");
        FakeJobs jobs;
        jobs.createAnswer = {{"job", Json::object()}};
        expectStopped([&] { attempt.open(jobs.create(), jobs.fetch()); });
        expectStopped([&] { attempt.append(0, rows, jobs.append()); });  // no job yet
        EXPECT_TRUE(jobs.calls.size() == 1);
    }
    {
        CollectionImportAttempt attempt(rows, "k", "Stopped.");
        FakeJobs jobs;
        attempt.open(jobs.create(), jobs.fetch());
        jobs.fetchAnswer = {{"job", {{"id", "job-2"}}}};
        expectStopped([&] { attempt.open(jobs.create(), jobs.fetch()); });
        expectStopped([&] { attempt.append(1, {rows[1]}, jobs.append()); });  // out of order
        jobs.appendedOverride = 2;
        expectStopped([&] { attempt.append(0, rows, jobs.append()); });
        EXPECT_EQ(attempt.appendedRows(), 0u);
    }
}

TEST(CollectionImportAttemptTest, RowsAreRecognisedByIdentityAndJobStatusesRead) {
    const auto rows = rowsOf(2);
    CollectionImportAttempt attempt(rows, "k", "Stopped.");
    EXPECT_TRUE(attempt.matches(rows));
    std::vector<CollectionImportRow> reread;
    for (const auto& row : rows) reread.push_back(std::make_shared<const Json>(*row));
    EXPECT_FALSE(attempt.matches(reread));
    EXPECT_FALSE(attempt.matches({rows[0]}));

    const auto status = [](const char* value) { return Json{{"job", {{"status", value}}}}; };
    EXPECT_TRUE(collectionImportJobCompleted(status("completed_with_errors")));
    EXPECT_TRUE(collectionImportJobCompleted(status("completed")));
    EXPECT_TRUE(collectionImportJobProcessing(status("processing")));
    for (const char* other : {"cancelled", "failed"}) {
        EXPECT_FALSE(collectionImportJobCompleted(status(other)));
        EXPECT_FALSE(collectionImportJobProcessing(status(other)));
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
