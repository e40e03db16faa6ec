#include <gtest/gtest.h>

#include <thread>

#include "print_label_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class PrintLabelJobsTest : public testing::PrintLabelStoreTest {
protected:
    // A job whose total the test sets directly.
    std::string jobOf(long long total) {
        const Json job = labels().createPrintLabelGenerationJobRow(
            Json{{"tenant_id", kTenant}, {"source_mode", "selected"}, {"copy_ids", Json::array()}});
        exec("UPDATE print_label_jobs SET total = ? WHERE id = ?", {total, job["id"].get<std::string>()});
        return job["id"].get<std::string>();
    }
};

TEST_F(PrintLabelJobsTest, AJobOf1200AtLimit500ReportsWholePercentsUntilItCompletes) {
    const std::string id = jobOf(1200);
    struct Step {
        long long processed;
        long long progress;
        const char* status;
        const char* note;
    };
    for (const Step& step : {Step{500, 41, "running", "Label rendering in progress."},
                             Step{1000, 83, "running", "Label rendering in progress."},
                             Step{1200, 100, "completed", "Label rendering completed."}}) {
        const Json job = labels().processPrintLabelGenerationJobRow(id, 500);
        EXPECT_EQ(job["processed"], step.processed);
        EXPECT_EQ(job["success"], step.processed);
        EXPECT_EQ(job["progress"], step.progress);
        EXPECT_EQ(job["status"], step.status);
        EXPECT_EQ(job["report"]["note"], step.note);
        EXPECT_EQ(job["report"]["success"], step.processed);
        EXPECT_FALSE(job["started_at"].is_null());
        EXPECT_EQ(job["completed_at"].is_null(), std::string(step.status) != "completed");
    }
    // Called again, a completed job stays complete.
    const Json again = labels().processPrintLabelGenerationJobRow(id, 500);
    EXPECT_EQ(again["processed"], 1200);
    EXPECT_EQ(again["status"], "completed");
}

TEST_F(PrintLabelJobsTest, LimitsAreKeptBetweenOneAnd500AndProgressIsWholeNumberArithmetic) {
    const std::string small = jobOf(100);
    EXPECT_EQ(labels().processPrintLabelGenerationJobRow(small, 0)["processed"], 1);
    EXPECT_EQ(labels().processPrintLabelGenerationJobRow(small, -5)["processed"], 2);
    EXPECT_EQ(labels().processPrintLabelGenerationJobRow(small, 55)["progress"], 57);  // 57 of 100
    const std::string big = jobOf(2000);
    EXPECT_EQ(labels().processPrintLabelGenerationJobRow(big, 900)["processed"], 500);
}

TEST_F(PrintLabelJobsTest, AJobOnAnEmptyListCompletesAtTheFirstCall) {
    const std::string listId = makeList({});
    const Json job = labels().createPrintLabelGenerationJobRow(
        Json{{"tenantId", kTenant}, {"listId", listId}, {"templateId", "starter-barcode-label"}});
    EXPECT_EQ(job["total"], 0);
    EXPECT_EQ(job["status"], "queued");
    EXPECT_EQ(job["source_mode"], "list");
    EXPECT_EQ(job["report"], (Json{{"message", "Queued for label rendering."}}));
    EXPECT_EQ(job["template_id"], "starter-barcode-label");
    EXPECT_TRUE(job["id"].get<std::string>().rfind("local-print-label-job-", 0) == 0);
    const Json done = labels().processPrintLabelGenerationJobRow(job["id"].get<std::string>(), 100);
    EXPECT_EQ(done["processed"], 1);
    EXPECT_EQ(done["success"], 1);
    EXPECT_EQ(done["progress"], 100);
    EXPECT_EQ(done["status"], "completed");
}

TEST_F(PrintLabelJobsTest, TheTotalCountsTheListsItemsOrTheOrganizationsLiveCopies) {
    const auto copies = catalogue("Dune", {"D-1", "D-2", "D-3"});
    const std::string listId = makeList(copies);
    exec("UPDATE copies SET deleted_at = '2026-02-01T00:00:00Z' WHERE id = ?", {copies[0]});
    EXPECT_EQ(labels().createPrintLabelGenerationJobRow(Json{{"list_id", listId}})["total"], 3);
    EXPECT_EQ(labels().createPrintLabelGenerationJobRow(Json{{"source_mode", "all"}})["total"], 2);
    EXPECT_EQ(labels().createPrintLabelGenerationJobRow(Json{{"source_mode", "list"}})["total"], 0);
    EXPECT_EQ(labels().createPrintLabelGenerationJobRow(
                  Json{{"source_mode", "selected"}, {"copy_ids", {"a", " a", "b", ""}}})["total"], 2);
}

TEST_F(PrintLabelJobsTest, AnUnknownJobOrAnotherOrganizationsJobIsNotFound) {
    EXPECT_EQ(errorOf([&] { labels().processPrintLabelGenerationJobRow("missing", 100); }),
              "Print label job not found.");
    const std::string id = jobOf(10);
    OtherOrganization other(store());
    EXPECT_EQ(errorOf([&] { labels().processPrintLabelGenerationJobRow(id, 100); }), "Print label job not found.");
}

// Calls that overlap never count one batch twice.
TEST_F(PrintLabelJobsTest, OverlappingProcessingCallsCountEachBatchOnce) {
    const std::string id = jobOf(1000);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 25; ++i) labels().processPrintLabelGenerationJobRow(id, 3);
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(row("SELECT processed FROM print_label_jobs WHERE id = ?", {id})->at("processed"), 300);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
