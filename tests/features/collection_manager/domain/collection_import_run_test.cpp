#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/errors/errors.h"
#include "core/localization/app_localizations.h"
#include "features/collection_manager/domain/collection_import_progress.h"
#include "features/collection_manager/domain/collection_import_run.h"
#include "features/collection_manager/domain/collection_import_screen_texts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using ::testing::ElementsAre;

const AppLocalizations& english() { return lookupAppLocalizations("en"); }

std::vector<CollectionImportRow> makeRows(std::size_t count, const Json& row = Json{{"title", "T"}}) {
    std::vector<CollectionImportRow> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) rows.push_back(std::make_shared<const Json>(row));
    return rows;
}

// A job store in memory: one job per idempotency key, rows appended at their positions, each
// processing call taking up to its limit of the pending rows.
struct FakeJobs {
    struct Job {
        std::string status = "ready";
        long long rows = 0;
        long long processed = 0;
    };
    std::map<std::string, Job> jobs;
    std::map<std::string, std::string> keys;
    std::vector<std::pair<long long, std::size_t>> appends;  // start row, rows
    std::vector<int> limits;
    std::vector<std::string> calls;
    int failAppend = 0;  // the number of the append call that fails (1-based), 0: none
    int appendCount = 0;
    long long failedRows = 0;
    std::vector<Json> processAnswers;  // scripted answers before the real processing

    Json response(const std::string& id) {
        const Job& job = jobs[id];
        return {{"job", {{"id", id}, {"status", job.status}}}, {"appended", job.rows}, {"summary", summary(id)}};
    }
    Json summary(const std::string& id) {
        const Job& job = jobs[id];
        const long long failed = std::min(failedRows, job.processed);
        return {{"processed", job.processed}, {"imported", job.processed - failed}, {"duplicates", 0}, {"failed", failed}};
    }
    CollectionImportJobCalls calls_() {
        CollectionImportJobCalls result;
        result.createJob = [this](long long, const std::string& key) {
            calls.push_back("create");
            if (!keys.count(key)) {
                const std::string id = "job-" + std::to_string(keys.size() + 1);
                keys[key] = id;
                jobs[id];
            }
            return response(keys[key]);
        };
        result.fetchJob = [this](const std::string& id) {
            calls.push_back("fetch");
            return response(id);
        };
        result.appendRows = [this](const std::string& id, const Json& rows, long long start) {
            calls.push_back("append");
            if (++appendCount == failAppend) throw std::runtime_error("Exception: Network unreachable.");
            appends.emplace_back(start, rows.size());
            jobs[id].rows = start - 1 + static_cast<long long>(rows.size());
            Json answer = response(id);
            answer["appended"] = rows.size();
            return answer;
        };
        result.startJob = [this](const std::string& id) {
            calls.push_back("start");
            jobs[id].status = "processing";
            return response(id);
        };
        result.processJob = [this](const std::string& id, int limit) {
            calls.push_back("process");
            limits.push_back(limit);
            if (!processAnswers.empty()) {
                Json answer = processAnswers.front();
                processAnswers.erase(processAnswers.begin());
                return answer;
            }
            Job& job = jobs[id];
            const long long took = std::min<long long>(limit, job.rows - job.processed);
            job.processed += took;
            if (job.processed == job.rows) job.status = "completed";
            return Json{{"processed", took}, {"hasMore", job.processed < job.rows}, {"summary", summary(id)},
                        {"rowsPerSecond", 120.5}};
        };
        result.cancelJob = [this](const std::string& id) {
            calls.push_back("cancel " + id);
            jobs[id].status = "cancelled";
            return response(id);
        };
        result.fetchJobRows = [](const std::string&) -> Json {
            return {{"items", Json::array({{{"rowNumber", 7},
                                            {"errors", Json::array({"Bad state: Title is required."})},
                                            {"result", {{"issues", Json::array({{{"code", "required_import_field"},
                                                                                  {"fieldKey", "title"}}})}}}}})}};
        };
        return result;
    }
};

struct RunRecorder {
    std::vector<CollectionImportProgress> reports;
    std::vector<int> sleeps;
    CollectionImportRunHooks hooks() {
        CollectionImportRunHooks result;
        result.onProgress = [this](const CollectionImportProgress& progress) { reports.push_back(progress); };
        result.sleep = [this](int milliseconds) { sleeps.push_back(milliseconds); };
        result.nowMilliseconds = [] { return 0LL; };
        result.newIdempotencyKey = [] { return std::string("collection-import-test"); };
        return result;
    }
    std::vector<long long> queuedOf(const std::string& phase) const {
        std::vector<long long> values;
        for (const auto& report : reports) {
            if (report.phase == phase) values.push_back(report.queued);
        }
        return values;
    }
};

std::string stateErrorOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const StateError& error) {
        return error.what();
    }
    return "";
}

TEST(CollectionImportRunTest, ReadableErrorsFollowTheirRulesInOrder) {
    const auto& texts = collectionImportScreenTextsEnglish();
    struct Case {
        std::string text;
        bool stateError;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"HTTP 409 collection_import_upload_gap at row 2001", false, std::string(texts.uploadGap)},
        {"collection_import_upload_conflict", true, std::string(texts.uploadConflict)},
        {"Exception: Bad state: Library is closed.", false, "Library is closed."},
        {"Bad state: Exception: Library is closed.", false, "Exception: Library is closed."},
        {"Bad state:  Kept as said. ", true, "Bad state:  Kept as said. "},
        {"   ", false, "Unexpected error."},
        {"Bad state: ", false, "Bad state:"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(collectionImportReadableErrorText(item.text, item.stateError, texts), item.expected) << item.text;
    }
    EXPECT_EQ(collectionImportReadableError(std::make_exception_ptr(std::runtime_error("Exception: Offline.")), texts),
              "Offline.");
    EXPECT_EQ(collectionImportReadableError(std::make_exception_ptr(42), texts), "Unexpected error.");
}

TEST(CollectionImportRunTest, ThePanelShowsPercentagesCountsTimeAndSpeed) {
    CollectionImportProgress none = CollectionImportProgress::start(0, "importing");
    EXPECT_EQ(collectionImportProgressHeadline(none), "5% overall");
    CollectionImportProgress queued = CollectionImportProgress::start(4, "queued");
    queued.queued = 4;
    EXPECT_EQ(collectionImportProgressHeadline(queued), "5% overall");
    CollectionImportProgress importing = CollectionImportProgress::start(4, "importing");
    importing.queued = 4;
    importing.processed = 1;
    EXPECT_EQ(collectionImportProgressHeadline(importing), "29% overall");
    CollectionImportProgress done = importing;
    done.processed = 9;  // clamped to the total
    done.completed = true;
    EXPECT_EQ(collectionImportProgressHeadline(done), "4/4");
    EXPECT_DOUBLE_EQ(collectionImportProgressFraction(done), 1.0);
    EXPECT_EQ(collectionImportSpeedText(9.96), "10.0 rows/s");
    EXPECT_EQ(collectionImportSpeedText(10.4), "10 rows/s");
    importing.elapsedMilliseconds = 65'432;
    const CollectionImportProgressMetricLabels labels{"Queued", "Processed", "Imported", "Failed",
                                                      "Duplicates", "Time taken", "Last speed"};
    auto metrics = collectionImportProgressMetrics(importing, labels);
    ASSERT_EQ(metrics.size(), 6u);
    EXPECT_EQ(metrics[0].value, "4 / 4");
    EXPECT_EQ(metrics[1].value, "1 / 4");
    EXPECT_EQ(metrics[5].value, "01:05:432");
    importing.rowsPerSecond = 9.96;
    metrics = collectionImportProgressMetrics(importing, labels);
    ASSERT_EQ(metrics.size(), 7u);
    EXPECT_EQ(metrics[6].value, "10.0 rows/s");
    EXPECT_EQ(collectionImportProgressTitle("something"), "Importing rows");
    EXPECT_EQ(collectionImportProgressTitle("inspecting"), "Inspecting files");
}

TEST(CollectionImportRunTest, CopyWithKeepsEverythingButTimeAndTheFlag) {
    CollectionImportProgress progress = CollectionImportProgress::start(10, "importing");
    progress.processed = 3;
    progress.rowsPerSecond = 2.5;
    const auto later = progress.copyWith(900);
    EXPECT_EQ(later.elapsedMilliseconds, 900);
    EXPECT_EQ(later.phase, "importing");
    EXPECT_EQ(later.processed, 3);
    EXPECT_EQ(later.rowsPerSecond, 2.5);
    EXPECT_FALSE(later.completed);
    const auto finished = progress.copyWith(1000, true);
    EXPECT_TRUE(finished.completed);
    EXPECT_EQ(finished.phase, "importing");
}

TEST(CollectionImportRunTest, BatchSizesFollowTheRowCountAndInlineCovers) {
    EXPECT_EQ(collectionImportProcessingBatchSize(makeRows(20'000)), 1000);
    EXPECT_EQ(collectionImportProcessingBatchSize(makeRows(20'001)), 2000);
    auto rows = makeRows(30);
    rows[12] = std::make_shared<const Json>(
        Json{{"dataFields", {{"basic", {{"coverImage", {{"dataUrl", "data:image/png;base64,AA=="}}}}}}}});
    EXPECT_EQ(collectionImportProcessingBatchSize(rows), 50);
    rows[12] = std::make_shared<const Json>(
        Json{{"dataFields", {{"basic", {{"coverImage", {{"localPath", "/staged/a.png"}}}}}}}});
    EXPECT_EQ(collectionImportProcessingBatchSize(rows), 1000);
    EXPECT_TRUE(collectionImportPayloadHasCoverAsset(
        Json{{"dataFields", {{"basic", {{"image", {{"importZipToken", " t1 "}}}}}}}}));
    EXPECT_FALSE(collectionImportPayloadHasCoverAsset(
        Json{{"dataFields", {{"basic", {{"coverImage", {{"dataUrl", "  "}}}, {"image", {{"dataUrl", "x"}}}}}}}}));

    FakeJobs store;
    RunRecorder recorder;
    CollectionImportAttemptSlot slot;
    rows = makeRows(120);
    rows[0] = std::make_shared<const Json>(
        Json{{"dataFields", {{"basic", {{"coverImage", {{"dataUrl", "data:image/png;base64,AA=="}}}}}}}});
    runCollectionImportRows(rows, store.calls_(), slot, recorder.hooks(), english());
    EXPECT_THAT(store.limits, ElementsAre(50, 50, 50));
}

TEST(CollectionImportRunTest, RowsGoInChunksOfAThousandWithStartRowsAndReports) {
    FakeJobs store;
    RunRecorder recorder;
    CollectionImportAttemptSlot slot;
    const auto outcome = runCollectionImportRows(makeRows(2500), store.calls_(), slot, recorder.hooks(), english());
    using Append = std::pair<long long, std::size_t>;
    EXPECT_THAT(store.appends, ElementsAre(Append{1, 1000}, Append{1001, 1000}, Append{2001, 500}));
    EXPECT_THAT(recorder.queuedOf("uploading"), ElementsAre(0, 1000, 2000));
    EXPECT_THAT(recorder.queuedOf("queued"), ElementsAre(1000, 2000, 2500));
    EXPECT_EQ(recorder.reports.front().phase, "preparing");
    EXPECT_FALSE(recorder.reports[1].rowsPerSecond.has_value());
    EXPECT_TRUE(recorder.reports[3].rowsPerSecond.has_value());
    EXPECT_THAT(store.limits, ElementsAre(1000, 1000, 1000));
    EXPECT_EQ(recorder.reports.back().phase, "importing");
    EXPECT_EQ(recorder.reports.back().processed, 2500);
    EXPECT_EQ(recorder.reports.back().rowsPerSecond, 120.5);
    EXPECT_EQ(outcome.summary["imported"], 2500);
    EXPECT_FALSE(outcome.failureMessage);
    EXPECT_EQ(slot.get(), nullptr);
}

TEST(CollectionImportRunTest, ARetryAfterAFailedThirdAppendResumesAtRow2001) {
    FakeJobs store;
    store.failAppend = 3;
    RunRecorder first;
    CollectionImportAttemptSlot slot;
    const auto rows = makeRows(2500);
    EXPECT_THROW(runCollectionImportRows(rows, store.calls_(), slot, first.hooks(), english()), std::runtime_error);
    ASSERT_NE(slot.get(), nullptr);
    EXPECT_EQ(slot.get()->appendedRows(), 2000u);
    store.calls.clear();
    store.appends.clear();
    RunRecorder retry;
    runCollectionImportRows(rows, store.calls_(), slot, retry.hooks(), english());
    EXPECT_EQ(store.calls.front(), "fetch");
    using Append = std::pair<long long, std::size_t>;
    EXPECT_THAT(store.appends, ElementsAre(Append{2001, 500}));
    EXPECT_THAT(retry.queuedOf("uploading"), ElementsAre(2000));
    EXPECT_EQ(store.jobs.size(), 1u);
}

TEST(CollectionImportRunTest, OtherRowsCancelTheUnfinishedJobTheyReplace) {
    FakeJobs store;
    store.failAppend = 2;
    CollectionImportAttemptSlot slot;
    RunRecorder first;
    EXPECT_THROW(runCollectionImportRows(makeRows(2500), store.calls_(), slot, first.hooks(), english()),
                 std::runtime_error);
    ASSERT_NE(slot.get(), nullptr);
    const std::string replaced = slot.get()->jobId();
    store.calls.clear();
    RunRecorder second;
    auto hooks = second.hooks();
    hooks.newIdempotencyKey = [] { return std::string("collection-import-other-rows"); };
    runCollectionImportRows(makeRows(10), store.calls_(), slot, hooks, english());
    EXPECT_EQ(store.calls.front(), "cancel " + replaced);
    EXPECT_EQ(store.jobs[replaced].status, "cancelled");
    EXPECT_EQ(store.jobs.size(), 2u);
}

TEST(CollectionImportRunTest, ProcessingAndCompletedJobsSkipUploads) {
    FakeJobs store;
    CollectionImportAttemptSlot slot;
    RunRecorder recorder;
    const auto rows = makeRows(10);
    auto calls = store.calls_();
    // The first run stops before processing: the job takes the rows and starts, then the answer is lost.
    store.processAnswers.push_back(Json{{"processed", 0}, {"hasMore", false}, {"summary", {{"processed", 4}}}});
    EXPECT_EQ(stateErrorOf([&] { runCollectionImportRows(rows, calls, slot, recorder.hooks(), english()); }),
              std::string(collectionImportScreenTextsEnglish().stoppedBeforeAll));
    // Processing: reopened, neither appended nor started.
    auto attempt = std::make_shared<CollectionImportAttempt>(rows, "collection-import-test", "stopped");
    slot.set(attempt);
    store.calls.clear();
    runCollectionImportRows(rows, calls, slot, recorder.hooks(), english());
    EXPECT_THAT(store.calls, ElementsAre("create", "process"));
    // Completed: no further call, and the run succeeds on the stored summary.
    slot.set(std::make_shared<CollectionImportAttempt>(rows, "collection-import-test", "stopped"));
    store.calls.clear();
    const auto outcome = runCollectionImportRows(rows, calls, slot, recorder.hooks(), english());
    EXPECT_THAT(store.calls, ElementsAre("create"));
    EXPECT_EQ(outcome.summary["processed"], 10);
}

TEST(CollectionImportRunTest, ACancelledJobIsRefusedOnEveryRetryWithTheSameRows) {
    FakeJobs store;
    CollectionImportAttemptSlot slot;
    RunRecorder recorder;
    const auto rows = makeRows(5);
    auto calls = store.calls_();
    calls.createJob(5, "collection-import-test");
    store.jobs["job-1"].status = "cancelled";
    const std::string refusal(collectionImportScreenTextsEnglish().cannotContinue);
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(stateErrorOf([&] { runCollectionImportRows(rows, calls, slot, recorder.hooks(), english()); }), refusal);
        ASSERT_NE(slot.get(), nullptr);
    }
    EXPECT_TRUE(store.appends.empty());
}

TEST(CollectionImportRunTest, ACallThatTookNoRowIsFollowedByAPause) {
    FakeJobs store;
    CollectionImportAttemptSlot slot;
    RunRecorder recorder;
    store.processAnswers.push_back(Json{{"processed", 0}, {"hasMore", true}, {"summary", {{"processed", 0}}}});
    store.processAnswers.push_back(Json{{"processed", 2}, {"hasMore", true}, {"summary", {{"processed", 2}}}});
    runCollectionImportRows(makeRows(4), store.calls_(), slot, recorder.hooks(), english());
    EXPECT_THAT(recorder.sleeps, ElementsAre(500));
    EXPECT_EQ(store.limits.size(), 3u);
}

TEST(CollectionImportRunTest, FailedRowsEndWithTheSummaryAndItsFirstFailure) {
    FakeJobs store;
    store.failedRows = 3;
    CollectionImportAttemptSlot slot;
    RunRecorder recorder;
    const auto outcome = runCollectionImportRows(makeRows(10), store.calls_(), slot, recorder.hooks(), english());
    ASSERT_TRUE(outcome.failureMessage);
    EXPECT_EQ(*outcome.failureMessage,
              "3 rows could not be imported. First failure, row 7: Field Title is required for this material type. "
              "Add a value and validate again. Your validated rows are preserved so you can correct them and retry.");
    EXPECT_EQ(slot.get(), nullptr);
    const auto unreadable = [](const std::string&) -> Json { throw std::runtime_error("offline"); };
    EXPECT_EQ(collectionImportFailureMessage(3, "job-1", english(), "CollectionsPage", unreadable),
              "3 rows could not be imported.  Your validated rows are preserved so you can correct them and retry.");
    EXPECT_EQ(collectionImportSavedIssueMessage(Json{{"code", "made_up"}}, english()),
              "Row could not be mapped to an import payload.");
    EXPECT_EQ(collectionImportSavedIssueMessage(Json{{"code", "made_up"}, {"message", "Own words."}}, english()), "Own words.");
}

TEST(CollectionImportRunTest, TheFirstFailureNamesTheSheetRowAndTheCountTakesItsPluralForm) {
    const auto rowsOf = [](Json item) {
        return [item](const std::string&) { return Json{{"items", Json::array({item})}}; };
    };
    const Json failed = Json{{"rowNumber", 61}, {"sheetRowNumber", 62}, {"errors", Json::array({"Copy identifier already exists."})}};
    EXPECT_EQ(collectionImportFailureMessage(1, "job-1", english(), "CollectionsPage", rowsOf(failed)),
              "1 row could not be imported. First failure, row 62: Copy identifier already exists. Your validated rows "
              "are preserved so you can correct them and retry.");
    // A job row from before the sheet rows were kept: its place in the job.
    const Json older = Json{{"rowNumber", 61}, {"errors", Json::array({"Copy identifier already exists."})}};
    EXPECT_NE(collectionImportFailureMessage(2, "job-1", english(), "CollectionsPage", rowsOf(older)).find("row 61:"),
              std::string::npos);

    struct Case {
        const char* language;
        long long count;
        std::string_view start;
    };
    for (const Case& c : {Case{"en", 0, "0 rows"}, Case{"en", 1, "1 row "}, Case{"en", 2, "2 rows"},
                          Case{"en", 101, "101 rows"}, Case{"bn", 0, "0টি"}, Case{"bn", 1, "1টি"},
                          Case{"ar", 1, "تعذر استيراد صف واحد"}, Case{"ar", 2, "تعذر استيراد صفين"},
                          Case{"ar", 3, "تعذر استيراد 3 صفوف"}, Case{"ar", 11, "تعذر استيراد 11 صفًا"},
                          Case{"ar", 101, "تعذر استيراد 101 صف."}}) {
        const auto unreadable = [](const std::string&) -> Json { return Json(); };
        const std::string text =
            collectionImportFailureMessage(c.count, "job-1", lookupAppLocalizations(c.language), "CollectionsPage", unreadable);
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << c.language << " " << c.count << ": " << text;
    }
}

TEST(CollectionImportRunTest, NoticesStageLinesAndIntegers) {
    const auto& texts = collectionImportScreenTextsEnglish();
    EXPECT_EQ(collectionImportCompletionNotice(0, 1, texts).message, "1 item imported successfully.");
    const auto both = collectionImportCompletionNotice(2, 5, texts);
    EXPECT_EQ(both.message, "5 items imported successfully. 2 duplicate items skipped.");
    EXPECT_TRUE(both.warning);
    EXPECT_EQ(collectionImportCompletionNotice(0, 0, texts).message, "No new items were imported.");
    EXPECT_FALSE(collectionImportCompletionNotice(0, 0, texts).warning);
    EXPECT_EQ(collectionImportStageLine("queue total", 0, 1000),
              "Collection import queue total performance | rows=1000 elapsedMs=0 rowsPerSecond=1000.00");
    EXPECT_EQ(collectionImportStageLine("process total", 2000, 1000, " totalRows=4 "),
              "Collection import process total performance | rows=1000 elapsedMs=2000 rowsPerSecond=500.00 | totalRows=4");
    EXPECT_EQ(collectionImportIntValue(Json(2.5)), 3);
    EXPECT_EQ(collectionImportIntValue(Json("12")), 12);
    EXPECT_EQ(collectionImportIntValue(Json("1.5")), 0);
    EXPECT_EQ(collectionImportIntValue(Json()), 0);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
