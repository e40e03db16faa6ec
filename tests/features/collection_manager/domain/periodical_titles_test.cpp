#include "features/collection_manager/domain/periodical_titles.h"

#include <gtest/gtest.h>

#include "core/errors/errors.h"
#include "features/collection_manager/domain/periodical_import_run.h"

namespace shelvora::periodicals {
namespace SHELVORA_UNIT_ID {
namespace {

const PeriodicalArrivalStamp kStamp{"2026-03-05T08:15:00.250", 42};
constexpr CalendarDate kToday{2026, 3, 5};

TEST(PeriodicalExport, EveryCellQuotedFormulasGuardedNoByteOrderMark) {
    const std::string text = periodicalsExportCsv({{"Periodicals", "Copies"},
                                                   {"The \"Daily\", Record", "3"},
                                                   {"=HYPERLINK(\"x\")", "-1"},
                                                   {"@vendor", "+cmd"}});
    EXPECT_EQ(text,
              "\"Periodicals\",\"Copies\"\n"
              "\"The \"\"Daily\"\", Record\",\"3\"\n"
              "\"'=HYPERLINK(\"\"x\"\")\",\"-1\"\n"
              "\"'@vendor\",\"'+cmd\"");
}

TEST(PeriodicalTitles, DefaultTypeKey) {
    CollectionMaterialTypePreset journal;
    journal.key = "journal";
    CollectionMaterialTypePreset newspaper;
    newspaper.key = "newspaper";
    EXPECT_EQ(defaultPeriodicalTypeKey({}), "book");
    EXPECT_EQ(defaultPeriodicalTypeKey({journal}), "journal");
    EXPECT_EQ(defaultPeriodicalTypeKey({journal, newspaper}), "newspaper");
}

TEST(PeriodicalTitles, NewTitlePayloadGetsItsCopiesKeysAndSummary) {
    const Json payload = {{"materialTypeKey", "newspaper"},
                          {"copyCount", "2"},
                          {"copyFields", {{"standard", {{"issueDate", " "}, {"vendor", "Hawker"}}}}},
                          {"copyRows", Json::array({Json{{"copyId", "own-1"}, {"issueDate", "2026-03-04"}}})},
                          {"dataFields", {{"basic", {{"title", "Daily Record"}}}, {"periodical", {{"frequency", "Daily"}}}}},
                          {"importWarnings", Json::array()}};
    const Json stored = periodicalPayloadWithIssueSummary(payload, kToday, kStamp);
    EXPECT_EQ(stored["copyCount"], 2);
    EXPECT_EQ(stored["copyFields"]["standard"]["issueDate"], "2026-03-05");
    const Json& rows = stored["copyRows"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["copyId"], "own-1");
    EXPECT_EQ(rows[0]["issueDate"], "2026-03-04");
    EXPECT_EQ(rows[1]["copyId"], "periodical-copy-42-1");
    EXPECT_EQ(rows[1]["issueDate"], "2026-03-05");
    EXPECT_EQ(rows[1]["vendor"], "Hawker");
    EXPECT_EQ(rows[1]["periodicalIssueKey"], "DAILY-RECORD-2026-03-05-01");
    EXPECT_EQ(stored["dataFields"]["periodical"]["latestIssueDate"], "2026-03-05");
    EXPECT_EQ(stored["dataFields"]["periodical"]["upcomingIssueDate"], "2026-03-06");
    EXPECT_EQ(payload["copyCount"], "2");  // the given payload stays as it was

    EXPECT_THROW(periodicalPayloadWithIssueSummary(Json{{"copyFields", "x"}}, kToday, kStamp), std::invalid_argument);
    EXPECT_THROW(periodicalPayloadWithIssueSummary(Json{{"copyRows", Json::object()}}, kToday, kStamp), std::invalid_argument);
}

TEST(PeriodicalTitles, SummaryOfASavedTableKeepsTheNoArrivalOfTheLatestDay) {
    SessionCollectionRow row;
    row.typeKey = "newspaper";
    row.dataFields = {{"periodical", {{"frequency", "Daily"}, {"monthlyCost", "30"}}}};
    const Json noArrival = Json::array(
        {Json{{"issueDate", "2026-03-05"}, {"status", "missing"}, {"periodicalArrivalState", "no_arrival"}}});
    EXPECT_EQ(periodicalDataFieldsWithIssueSummary(row, noArrival, kToday)["periodical"]["latestNoArrivalDate"],
              "2026-03-05");
    // An issue of the same day cancels it.
    Json both = noArrival;
    both.push_back(Json{{"issueDate", "2026-03-05"}, {"status", "available"}});
    EXPECT_EQ(periodicalDataFieldsWithIssueSummary(row, both, kToday)["periodical"]["latestNoArrivalDate"], "");
    // A deletion that leaves nothing clears the schedule and keeps the cost.
    const Json cleared = periodicalDataFieldsWithIssueSummary(row, Json::array(), kToday, true)["periodical"];
    EXPECT_EQ(cleared["latestIssueDate"], "");
    EXPECT_EQ(cleared["upcomingIssueDate"], "");
    EXPECT_EQ(cleared["monthlyCost"], "30");
}

TEST(PeriodicalBatchSlices, KnownCopiesStayWithinTheLimitUnknownGoByHundreds) {
    // Three titles of 800 copies each: one request reaches all 2,400.
    EXPECT_EQ(periodicalBatchSlices({"A", "B", "C"}, {{"A", 800}, {"B", 800}, {"C", 800}}),
              (std::vector<std::vector<std::string>>{{"A", "B", "C"}}));
    // 3,000 + 2,500 would pass 5,000: two requests; a title over the limit goes alone.
    EXPECT_EQ(periodicalBatchSlices({"A", "B", "C"}, {{"A", 3000}, {"B", 2500}, {"C", 6000}}),
              (std::vector<std::vector<std::string>>{{"A"}, {"B"}, {"C"}}));
    std::vector<std::string> unknown;
    for (int i = 0; i < 250; ++i) unknown.push_back("T" + std::to_string(i));
    const auto slices = periodicalBatchSlices(unknown, {});
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0].size(), 100u);
    EXPECT_EQ(slices[2].size(), 50u);
    // 1,001 titles of no copies still go in two requests.
    std::vector<std::string> many;
    std::map<std::string, long long> none;
    for (int i = 0; i < 1001; ++i) {
        many.push_back("M" + std::to_string(i));
        none[many.back()] = 0;
    }
    EXPECT_EQ(periodicalBatchSlices(many, none).size(), 2u);

    EXPECT_TRUE(periodicalBatchReachedLimit(Json{{"affected", 4990}, {"skippedCopyIds", Json::array({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})}}));
    EXPECT_FALSE(periodicalBatchReachedLimit(Json{{"affected", 2400}, {"skippedCopyIds", Json::array({"x"})}}));
}

// The import queues 1,000 rows a request and processes until the job has no more.
TEST(PeriodicalImportRun, QueuesInChunksAndReportsCompletion) {
    std::vector<CollectionImportRow> rows;
    for (int i = 0; i < 2500; ++i) {
        rows.push_back(std::make_shared<const Json>(Json{{"materialTypeKey", "newspaper"},
                                                         {"copyCount", 1},
                                                         {"importWarnings", Json::array({"w"})},
                                                         {"dataFields", {{"basic", {{"title", "T" + std::to_string(i)}}}}}}));
    }
    std::vector<std::size_t> appended;
    std::vector<long long> starts;
    int processCalls = 0;
    bool warningsSent = false;
    CollectionImportJobCalls calls;
    calls.createJob = [](long long total, const std::string& key) {
        EXPECT_EQ(total, 2500);
        EXPECT_EQ(key, "periodicals-titles.xlsx-2048-42");
        return Json{{"job", {{"id", "J1"}}}};
    };
    calls.appendRows = [&](const std::string&, const Json& chunk, long long start) {
        appended.push_back(chunk.size());
        starts.push_back(start);
        for (const auto& row : chunk) warningsSent = warningsSent || row.contains("importWarnings");
        EXPECT_EQ(chunk[0]["copyRows"].size(), 1u);
        return Json::object();
    };
    calls.startJob = [](const std::string&) { return Json::object(); };
    calls.processJob = [&](const std::string&, int limit) {
        EXPECT_EQ(limit, 1000);
        ++processCalls;
        return Json{{"summary", {{"processed", processCalls * 1000 + 7}, {"imported", 2500}, {"failed", 0}}},
                    {"hasMore", processCalls < 3}};
    };
    std::vector<CollectionImportProgress> reports;
    PeriodicalImportRunHooks hooks;
    hooks.onProgress = [&](const CollectionImportProgress& progress) { reports.push_back(progress); };
    long long clock = 0;
    hooks.nowMilliseconds = [&] { return clock += 5; };
    const auto outcome = runPeriodicalImportRows("titles.xlsx", 2048, rows, kToday, kStamp, calls, hooks);
    EXPECT_EQ(appended, (std::vector<std::size_t>{1000, 1000, 500}));
    EXPECT_EQ(starts, (std::vector<long long>{1, 1001, 2001}));
    EXPECT_FALSE(warningsSent);
    EXPECT_EQ(processCalls, 3);
    EXPECT_FALSE(outcome.failureMessage);
    std::vector<long long> queued;
    for (const auto& report : reports) {
        if (report.phase == "queued") queued.push_back(report.queued);
    }
    EXPECT_EQ(queued, (std::vector<long long>{1000, 2000, 2500}));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().phase, "preparing");
    EXPECT_EQ(reports.back().phase, "completed");
    EXPECT_TRUE(reports.back().completed);
    EXPECT_EQ(reports.back().processed, 2500);  // held to the number of rows

    // Failed rows end with the failure text and no completed report; a job without an id stops.
    calls.createJob = [](long long, const std::string&) { return Json{{"job", {{"id", "J1"}}}}; };
    calls.processJob = [](const std::string&, int) { return Json{{"summary", {{"failed", "2"}}}, {"hasMore", false}}; };
    hooks.failureMessage = [](long long failed, const std::string& job) { return std::to_string(failed) + " failed in " + job; };
    reports.clear();
    EXPECT_EQ(runPeriodicalImportRows("f", 1, rows, kToday, kStamp, calls, hooks).failureMessage, "2 failed in J1");
    EXPECT_NE(reports.back().phase, "completed");
    calls.createJob = [](long long, const std::string&) { return Json{{"job", Json::object()}}; };
    EXPECT_THROW(runPeriodicalImportRows("f", 1, rows, kToday, kStamp, calls, hooks), StateError);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::periodicals
