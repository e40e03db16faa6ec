#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cctype>
#include <cstring>
#include <set>
#include <thread>

#include "core/database/sqlite/modules/scheduled_reporting/scheduled_store_fixture.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::utc;

constexpr const char* kPass = "<no error>";
const std::vector<std::string> kTables = {"scheduled_reports", "scheduled_report_runs", "scheduled_report_deliveries",
                                          "scheduled_report_events"};

class ScheduledRuns : public testing::ScheduledStoreTest {
protected:
    // A run claimed by the signed-in administrator: its id and its deliveries' ids by recipient.
    struct Claimed {
        std::string runId;
        std::map<std::string, std::string> deliveries;
    };
    Claimed claimManualRun(const Json& scheduleChanges = Json::object(), const std::string& key = "run-1") {
        const Json schedule = createSchedule(scheduleChanges);
        call("run", {{"id", schedule["id"]}, {"idempotencyKey", key}});
        const Json claim = call("claim");
        Claimed claimed{claim.at("runId").get<std::string>(), {}};
        for (const auto& delivery : claim["deliveries"]) claimed.deliveries[delivery["recipient_id"]] = delivery["id"];
        return claimed;
    }
    Json ready(const Claimed& run, const std::string& recipient, const std::string& emailStatus = "not_requested") {
        Json report = readyReport(run, recipient, emailStatus);
        report["runId"] = run.runId;
        return call("complete", report);
    }
    Json readyReport(const Claimed& run, const std::string& recipient, const std::string& emailStatus = "not_requested") {
        return Json{{"deliveryId", run.deliveries.at(recipient)},
                                 {"status", "ready"},
                                 {"path", "/files/" + run.runId + "/report.xlsx"},
                                 {"filename", "report.xlsx"},
                                 {"mime", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
                                 {"sizeBytes", 1200},
                                 {"sha256", std::string(64, 'a')},
                                 {"rowCount", 12},
                                 {"generatedAt", "2026-03-10T10:00:00Z"},
                                 {"expiresAt", "2026-04-09T16:00:00+06:00"},
                                 {"emailStatus", emailStatus}};
    }
    Json runRow(const std::string& id) { return *row("SELECT * FROM scheduled_report_runs WHERE id = ?", {id}); }
    Json runItemOf(const std::string& id) {
        const Json answer = call("listRuns", {{"perPage", 100}});
        for (const auto& item : answer["items"]) {
            if (item["id"] == id) return item;
        }
        return nullptr;
    }
};

TEST_F(ScheduledRuns, AManualRunIsOnePerKeyWithADeliveryPerRecipientEvenWhenPaused) {
    addStaff("reader", {"circulation_reports.export"});
    const Json schedule = createSchedule({{"recipientIds", {"reader", "admin-uuid"}}, {"enabled", false}});
    const Json first = call("run", {{"id", schedule["id"]}, {"idempotencyKey", "r-1"}})["run"];
    EXPECT_EQ(call("run", {{"id", schedule["id"]}, {"idempotencyKey", "r-1"}})["run"], first);
    const Json second = call("run", {{"id", schedule["id"]}, {"idempotencyKey", "r-2"}})["run"];
    EXPECT_NE(second["id"], first["id"]);
    EXPECT_EQ(first["status"], "queued");
    EXPECT_EQ(first["trigger"], "manual");
    EXPECT_EQ(first["scheduledFor"], "2026-03-10T10:00:00.000Z");
    EXPECT_EQ(first["recipientCount"], 2);
    EXPECT_EQ(first["readyCount"], 0);
    EXPECT_EQ(count("scheduled_report_deliveries"), 4);
    EXPECT_EQ(events("run_queued"), 2);
    const Json snapshot = Json::parse(runRow(first["id"])["snapshot_json"].get<std::string>());
    EXPECT_EQ(snapshot["execution_permission"], "run");
    EXPECT_EQ(snapshot["name"], "Daily loans");
    EXPECT_EQ(snapshot["resolvedPeriod"],
              (Json{{"date_preset", "custom"}, {"date_from", "2026-03-09"}, {"date_to", "2026-03-09"}}));
    EXPECT_EQ(codeOf("run", {{"id", schedule["id"]}}), "scheduled_invalid_payload");
}

TEST_F(ScheduledRuns, ATickQueuesOneRunForTheLatestMissedWindowAndMovesTheScheduleOn) {
    const Json schedule = createSchedule();  // next run 2026-03-11T09:00Z
    clock->set(utc("2026-03-14T10:00:00Z"));
    EXPECT_EQ(call("tick"), (Json{{"queued", 1}, {"expired", Json::array()}, {"interrupted", Json::array()}}));
    const auto runs = rows("SELECT * FROM scheduled_report_runs");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["scheduled_for"], "2026-03-14T09:00:00.000Z");
    EXPECT_EQ(runs[0]["missed_windows"], 3);
    EXPECT_EQ(runs[0]["trigger"], "scheduled");
    EXPECT_EQ(Json::parse(runs[0]["snapshot_json"].get<std::string>())["execution_permission"], "manage");
    const auto stored = *row("SELECT next_run_at, version FROM scheduled_reports");
    EXPECT_EQ(stored["next_run_at"], "2026-03-15T09:00:00.000Z");
    EXPECT_EQ(stored["version"], 1);
    EXPECT_EQ(call("tick"), (Json{{"queued", 0}, {"expired", Json::array()}, {"interrupted", Json::array()}}));
    EXPECT_EQ(count("scheduled_report_runs"), 1);
}

TEST_F(ScheduledRuns, ATickQueuesEveryDueScheduleAndASchedulesFailureKeepsOnlyTheOnesBeforeIt) {
    const auto schedule = [&](const std::string& time, const std::string& key) {
        return createSchedule({{"recurrence", {{"frequency", "daily"}, {"time", time}}},
                               {"recipientIds", {"admin-uuid"}},
                               {"idempotencyKey", key}})["id"]
            .get<std::string>();
    };
    const std::string early = schedule("08:00", "k-early");
    const std::string broken = schedule("09:00", "k-broken");
    const std::string late = schedule("10:00", "k-late");
    // A zone the recurrence cannot read: the second due schedule fails when it is queued.
    exec("UPDATE scheduled_reports SET timezone = 'Nowhere/Atlantis' WHERE id = ?", {broken});
    clock->set(utc("2026-03-12T12:00:00Z"));
    EXPECT_ANY_THROW(call("tick"));
    const auto runsOf = [&](const std::string& id) {
        return row("SELECT COUNT(*) AS n FROM scheduled_report_runs WHERE schedule_id = ?", {id})->at("n");
    };
    const auto nextOf = [&](const std::string& id) {
        return row("SELECT next_run_at FROM scheduled_reports WHERE id = ?", {id})->at("next_run_at");
    };
    EXPECT_EQ(runsOf(early), 1);
    EXPECT_EQ(nextOf(early), "2026-03-13T08:00:00.000Z");
    EXPECT_EQ(runsOf(broken), 0);
    EXPECT_EQ(nextOf(broken), "2026-03-11T09:00:00.000Z");
    EXPECT_EQ(runsOf(late), 0);
    EXPECT_EQ(count("scheduled_report_deliveries"), 1);
    EXPECT_EQ(events("run_queued"), 1);

    exec("UPDATE scheduled_reports SET timezone = 'UTC' WHERE id = ?", {broken});
    EXPECT_EQ(call("tick")["queued"], 2);
    EXPECT_EQ(runsOf(early), 1);
    EXPECT_EQ(runsOf(broken), 1);
    EXPECT_EQ(runsOf(late), 1);
    EXPECT_EQ(nextOf(late), "2026-03-13T10:00:00.000Z");
    EXPECT_EQ(count("scheduled_report_deliveries"), 3);
}

TEST_F(ScheduledRuns, ATickOfAUserWhoMayOnlyRunQueuesNothing) {
    addStaff("runner", {"scheduled_reports.run", "scheduled_reports.manage", "circulation_reports.export"});
    addView("runner-view", "runner");
    signIn("runner");
    createSchedule({{"savedViewId", "runner-view"}, {"recipientIds", {"runner"}}});
    exec("UPDATE staff_roles SET permissions = ? WHERE id = 'role-runner'",
         {Json({"scheduled_reports.run", "circulation_reports.export"}).dump()});
    clock->set(utc("2026-03-12T10:00:00Z"));
    EXPECT_EQ(call("tick")["queued"], 0);
    EXPECT_EQ(count("scheduled_report_runs"), 0);
}

TEST_F(ScheduledRuns, TwoThreadsOnOneDatabaseFileClaimAQueuedRunExactlyOnce) {
    // A second store on the same file, acting for the same administrator, as a second window would.
    auto options = testing::storeOptions(*store().databasePath(), std::make_shared<testing::FixedKeyProvider>(testing::kKeyA));
    options.clock = clock;
    SqliteDatabase other(std::move(options));
    other.init();
    other.setCurrentActorContext(true, {}, std::string("admin-uuid"));
    const Json schedule = createSchedule();
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        call("run", {{"id", schedule["id"]}, {"idempotencyKey", "race-" + std::to_string(round)}});
        std::barrier start(2);
        Json answers[2];
        const auto claim = [&](SqliteDatabase& db, int slot) {
            start.arrive_and_wait();
            answers[slot] = db.scheduledReporting().scheduledReporting("claim", {{"tenant_id", kTenant}});
        };
        std::thread first(claim, std::ref(store()), 0);
        std::thread second(claim, std::ref(other), 1);
        first.join();
        second.join();
        EXPECT_NE(answers[0].empty(), answers[1].empty()) << "round " << round;
    }
    EXPECT_EQ(row("SELECT COUNT(*) AS n FROM scheduled_report_runs WHERE status = 'processing' AND attempts = 1")
                  ->at("n"),
              kRounds);
    EXPECT_TRUE(call("claim").empty());
}

TEST_F(ScheduledRuns, TheRunStatusFollowsItsDeliveries) {
    addStaff("b", {"circulation_reports.export"});
    addStaff("c", {"circulation_reports.export"});
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> outcomes;  // recipient, status or e-mail status
        const char* expected;
        int readyCount;
        int failedCount;
    } cases[] = {
        {"all sent", {{"admin-uuid", "sent"}, {"b", "sent"}, {"c", "sent"}}, "completed", 3, 0},
        {"one uncertain", {{"admin-uuid", "sent"}, {"b", "uncertain"}, {"c", "sent"}}, "partial", 3, 1},
        {"uncertain and skipped", {{"admin-uuid", "sent"}, {"b", "uncertain"}, {"c", "skipped"}}, "partial", 2, 2},
        {"none ready", {{"admin-uuid", "failed"}, {"b", "skipped"}, {"c", "failed"}}, "failed", 0, 3},
    };
    int round = 0;
    for (const auto& c : cases) {
        const auto run = claimManualRun({{"recipientIds", {"admin-uuid", "b", "c"}},
                                         {"idempotencyKey", "s-" + std::to_string(round)}},
                                        "r-" + std::to_string(round));
        ++round;
        for (const auto& [recipient, outcome] : c.outcomes) {
            if (outcome == "failed" || outcome == "skipped") {
                call("complete", {{"runId", run.runId},
                                  {"deliveryId", run.deliveries.at(recipient)},
                                  {"status", outcome},
                                  {"errorCode", "scheduled_generation_failed"}});
            } else {
                ready(run, recipient, outcome);
            }
        }
        EXPECT_EQ(call("complete", {{"runId", run.runId}, {"finish", true}}), (Json{{"completed", true}})) << c.name;
        EXPECT_EQ(runRow(run.runId)["status"], c.expected) << c.name;
        EXPECT_TRUE(runRow(run.runId)["lease_until"].is_null()) << c.name;
        EXPECT_EQ(row("SELECT COUNT(*) AS n FROM scheduled_report_events WHERE run_id = ? AND action = ?",
                      {run.runId, std::string("run_") + c.expected})
                      ->at("n"),
                  1)
            << c.name;
        EXPECT_EQ(codeOf("complete", {{"runId", run.runId}, {"finish", true}}), "scheduled_access_revoked") << c.name;
        const Json item = runItemOf(run.runId);
        EXPECT_EQ(item["recipientCount"], 3) << c.name;
        EXPECT_EQ(item["readyCount"], c.readyCount) << c.name;
        EXPECT_EQ(item["failedCount"], c.failedCount) << c.name;
    }
    EXPECT_EQ(row("SELECT last_status FROM scheduled_reports ORDER BY created_at DESC, id DESC LIMIT 1")
                  ->at("last_status"),
              "failed");
}

TEST_F(ScheduledRuns, ReportsOfAWholeRunInOneCallStoreWhatOneCallEachStores) {
    addStaff("b", {"circulation_reports.export"});
    addStaff("reader", {"circulation_reports.export"});
    const Json recipients = {"admin-uuid", "b", "reader"};
    const auto one = claimManualRun({{"recipientIds", recipients}, {"idempotencyKey", "s-1"}}, "r-1");
    const auto all = claimManualRun({{"recipientIds", recipients}, {"idempotencyKey", "s-2"}}, "r-2");
    exec("DELETE FROM library_access WHERE user_id = 'reader'");

    // One call each, as a worker reports a refused delivery: the refusal, then its failure.
    ready(one, "admin-uuid");
    ready(one, "b");
    EXPECT_NE(codeOf([&] { ready(one, "reader"); }), kPass);
    call("complete", {{"runId", one.runId}, {"deliveryId", one.deliveries.at("reader")}, {"status", "failed"},
                      {"errorCode", "scheduled_generation_failed"}});
    call("complete", {{"runId", one.runId}, {"finish", true}, {"errorCode", "scheduled_generation_failed"}});

    const Json answer = call("complete", {{"runId", all.runId},
                                          {"deliveries", {readyReport(all, "admin-uuid"), readyReport(all, "b"),
                                                          readyReport(all, "reader")}},
                                          {"finish", true}});
    EXPECT_EQ(answer["refused"], Json::array({{{"deliveryId", all.deliveries.at("reader")},
                                               {"errorCode", "scheduled_generation_failed"}}}));
    EXPECT_EQ(answer["errorCode"], "scheduled_generation_failed");

    const auto stored = [&](const std::string& runId) {
        const std::string columns =
            "d.recipient_id, d.status, d.email_status, d.error_code, d.artifact_path IS NOT NULL AS has_path, "
            "d.filename, d.mime, d.size_bytes, d.sha256, d.row_count, d.generated_at, d.expires_at";
        Json shape = {{"run", *row("SELECT status, error_code FROM scheduled_report_runs WHERE id = ?", {runId})},
                      {"deliveries", rows("SELECT " + columns + " FROM scheduled_report_deliveries d "
                                          "WHERE run_id = ? ORDER BY recipient_id", {runId})},
                      {"events", rows("SELECT action, error_code FROM scheduled_report_events WHERE run_id = ? "
                                      "ORDER BY action, error_code", {runId})}};
        return shape;
    };
    EXPECT_EQ(stored(all.runId), stored(one.runId));
    EXPECT_EQ(runRow(all.runId)["status"], "partial");
}

TEST_F(ScheduledRuns, ABatchOfReportsIsRefusedWholeForAForeignDeliveryOrAFailedRun) {
    const auto first = claimManualRun({{"idempotencyKey", "s-1"}}, "r-1");
    const auto second = claimManualRun({{"idempotencyKey", "s-2"}}, "r-2");
    const std::string before = snapshot(kTables);
    EXPECT_EQ(codeOf("complete", {{"runId", first.runId},
                                  {"deliveries", {readyReport(second, "admin-uuid")}},
                                  {"finish", true}}),
              "scheduled_not_found");
    EXPECT_EQ(codeOf("complete", {{"runId", first.runId},
                                  {"deliveries", {{{"deliveryId", first.deliveries.at("admin-uuid")}, {"status", "done"}}}}}),
              "scheduled_invalid_payload");
    EXPECT_EQ(snapshot(kTables), before);
    clock->advance(std::chrono::seconds(901));
    call("tick");
    const std::string failed = snapshot(kTables);
    EXPECT_EQ(codeOf("complete", {{"runId", first.runId},
                                  {"deliveries", {readyReport(first, "admin-uuid")}},
                                  {"finish", true}}),
              "scheduled_access_revoked");
    EXPECT_EQ(snapshot(kTables), failed);
}

TEST_F(ScheduledRuns, ALateReportAfterTheLeaseRanOutIsRefusedAndChangesNothing) {
    const auto run = claimManualRun({{"delivery", "email"}, {"_emailAvailable", true}});
    ready(run, "admin-uuid", "pending");
    EXPECT_EQ(call("authorize", {{"id", run.deliveries.at("admin-uuid")}, {"claimEmail", true}})["claimed"], true);
    clock->advance(std::chrono::seconds(901));
    EXPECT_EQ(call("tick")["interrupted"], Json::array({run.runId}));
    const Json failed = runRow(run.runId);
    EXPECT_EQ(failed["status"], "failed");
    EXPECT_EQ(failed["error_code"], "scheduled_worker_interrupted");
    const auto delivery = *row("SELECT email_status, error_code FROM scheduled_report_deliveries");
    EXPECT_EQ(delivery["email_status"], "uncertain");
    EXPECT_EQ(delivery["error_code"], "scheduled_delivery_uncertain");
    EXPECT_EQ(events("run_interrupted"), 1);

    const std::string before = snapshot(kTables);
    EXPECT_EQ(codeOf("complete", {{"runId", run.runId},
                                  {"deliveryId", run.deliveries.at("admin-uuid")},
                                  {"status", "ready"},
                                  {"emailStatus", "sent"},
                                  {"finish", true}}),
              "scheduled_access_revoked");
    EXPECT_EQ(snapshot(kTables), before);
}

TEST_F(ScheduledRuns, AnEmailIsClaimedOnceAndOnlyWhileTheFileIsDownloadable) {
    const auto run = claimManualRun({{"delivery", "email"}, {"_emailAvailable", true}});
    const std::string delivery = run.deliveries.at("admin-uuid");
    EXPECT_EQ(call("authorize", {{"id", delivery}}),
              (Json{{"recipient", {{"name", "User admin-uuid"}, {"email", "admin-uuid@example.org"}}}}));
    EXPECT_EQ(codeOf("authorize", {{"id", delivery}, {"claimEmail", true}}), "scheduled_download_unavailable");
    ready(run, "admin-uuid", "pending");
    EXPECT_EQ(call("authorize", {{"id", delivery}, {"claimEmail", true}})["claimed"], true);
    EXPECT_EQ(call("authorize", {{"id", delivery}, {"claimEmail", true}})["claimed"], false);
    EXPECT_EQ(row("SELECT email_status, email_claimed_at FROM scheduled_report_deliveries")->dump(),
              R"({"email_status":"sending","email_claimed_at":"2026-03-10T10:00:00.000Z"})");
    // Expired by the clock, before any tick has marked it.
    clock->set(utc("2026-04-09T10:00:00Z"));
    exec("UPDATE scheduled_report_deliveries SET email_status = 'failed'");
    EXPECT_EQ(codeOf("authorize", {{"id", delivery}, {"claimEmail", true}}), "scheduled_download_unavailable");
    EXPECT_EQ(codeOf("authorize", {{"id", "nope"}}), "scheduled_not_found");
}

TEST_F(ScheduledRuns, OnlyAFailedOrPartialRunWithWorkLeftIsRetriedOncePerKey) {
    addStaff("b", {"circulation_reports.export"});
    const Json mail = {{"recipientIds", {"admin-uuid", "b"}}, {"delivery", "email"}, {"_emailAvailable", true}};
    // Partial: the only imperfect delivery is ready with an uncertain e-mail.
    Json changes = mail;
    changes["idempotencyKey"] = "uncertain";
    const auto uncertain = claimManualRun(changes, "u");
    ready(uncertain, "admin-uuid", "sent");
    ready(uncertain, "b", "uncertain");
    call("complete", {{"runId", uncertain.runId}, {"finish", true}});
    EXPECT_EQ(codeOf("retry", {{"id", uncertain.runId}, {"idempotencyKey", "x"}}), "scheduled_run_not_retryable");

    changes["idempotencyKey"] = "failed-mail";
    const auto failedMail = claimManualRun(changes, "f");
    ready(failedMail, "admin-uuid", "sent");
    ready(failedMail, "b", "failed");
    call("complete", {{"runId", failedMail.runId}, {"finish", true}});
    EXPECT_EQ(runRow(failedMail.runId)["status"], "partial");
    const Json retried = call("retry", {{"id", failedMail.runId}, {"idempotencyKey", "retry-1"}})["run"];
    EXPECT_EQ(retried["status"], "queued");
    EXPECT_EQ(call("retry", {{"id", failedMail.runId}, {"idempotencyKey", "retry-1"}})["run"], retried);
    EXPECT_EQ(events("run_retried"), 1);
    EXPECT_EQ(Json::parse(runRow(failedMail.runId)["snapshot_json"].get<std::string>())["execution_permission"], "run");
    // Queued again: a new key is refused until the run has failed once more.
    EXPECT_EQ(codeOf("retry", {{"id", failedMail.runId}, {"idempotencyKey", "retry-2"}}), "scheduled_run_not_retryable");
    EXPECT_EQ(codeOf("retry", {{"id", failedMail.runId}}), "scheduled_invalid_payload");
    EXPECT_EQ(codeOf("retry", {{"id", "nope"}, {"idempotencyKey", "k"}}), "scheduled_not_found");
    // The next claim hands the same run out again, attempts counting on.
    EXPECT_EQ(call("claim")["runId"], failedMail.runId);
    EXPECT_EQ(runRow(failedMail.runId)["attempts"], 2);
}

TEST_F(ScheduledRuns, TheTickExpiresAtMostAHundredFilesOfAnyOwnerAtATime) {
    addStaff("other-owner", {"scheduled_reports.manage", "scheduled_reports.run", "circulation_reports.export"});
    addView("other-view", "other-owner");
    const Json mine = createSchedule();
    signIn("other-owner");
    const Json theirs = createSchedule({{"savedViewId", "other-view"}, {"recipientIds", {"other-owner"}}});
    store().executeTransaction([&](sqlite::Connection& db) {
        for (int i = 0; i < 150; ++i) {
            const Json& schedule = i % 2 == 0 ? mine : theirs;
            const std::string run = "run-" + std::to_string(i);
            db.execute(
                "INSERT INTO scheduled_report_runs (id, tenant_id, schedule_id, \"trigger\", request_key, snapshot_json, "
                "status, created_at, updated_at) VALUES (?, 't1', ?, 'manual', ?, ?, 'completed', ?, ?)",
                {run, schedule["id"].get<std::string>(), run,
                 Json{{"id", schedule["id"]}, {"tenant_id", "t1"}}.dump(), "2026-03-10T10:00:00.000Z",
                 "2026-03-10T10:00:00.000Z"});
            db.execute(
                "INSERT INTO scheduled_report_deliveries (id, tenant_id, run_id, recipient_id, library_ids_json, status, "
                "email_status, format, artifact_path, expires_at, created_at, updated_at) "
                "VALUES (?, 't1', ?, 'admin-uuid', '[\"lib-1\"]', 'ready', 'not_requested', 'xlsx', ?, ?, ?, ?)",
                {"d-" + std::to_string(i), run, "/files/" + run, "2026-03-10T11:00:00.000Z", "2026-03-10T10:00:00.000Z",
                 "2026-03-10T10:00:00.000Z"});
        }
    });
    clock->set(utc("2026-03-10T11:00:00Z"));
    signIn("admin-uuid");
    EXPECT_EQ(call("tick")["expired"].size(), 100u);
    EXPECT_EQ(call("tick")["expired"].size(), 50u);
    EXPECT_EQ(call("tick")["expired"].size(), 0u);
    EXPECT_EQ(row("SELECT COUNT(*) AS n FROM scheduled_report_deliveries WHERE status = 'expired'")->at("n"), 150);
    EXPECT_EQ(events("artifact_expired"), 150);
    EXPECT_EQ(call("artifactReferenced", {{"path", "/files/run-7"}}), (Json{{"referenced", true}}));
    EXPECT_EQ(call("artifactReferenced", {{"path", "/files/run-700"}}), (Json{{"referenced", false}}));
}

TEST_F(ScheduledRuns, DownloadsReCheckAccessAndOnlyTheOwnerMayFetchAnotherRecipientsFile) {
    addStaff("reader", {"circulation_reports.export"});
    const auto run = claimManualRun({{"recipientIds", {"admin-uuid", "reader"}}});
    ready(run, "admin-uuid");
    ready(run, "reader");
    const std::string readers = run.deliveries.at("reader");
    // The owner may fetch the file addressed to someone else, not its details.
    EXPECT_EQ(call("downloadFile", {{"id", readers}})["path"], "/files/" + run.runId + "/report.xlsx");
    EXPECT_EQ(codeOf("downloadMetadata", {{"id", readers}}), "scheduled_access_revoked");

    // The recipient needs no scheduled-report permission of their own.
    signIn("reader");
    const Json item = call("downloadMetadata", {{"id", readers}})["item"];
    EXPECT_EQ(item["status"], "ready");
    EXPECT_EQ(item["expiresAt"], "2026-04-09T10:00:00.000Z");
    EXPECT_TRUE(item["downloadAvailable"].get<bool>());
    EXPECT_EQ(call("listDownloads")["items"][0]["id"], readers);
    EXPECT_EQ(codeOf("downloadFile", {{"id", run.deliveries.at("admin-uuid")}}), "scheduled_access_revoked");

    // Lost access: shown as skipped, the row itself unchanged.
    exec("UPDATE staff_roles SET permissions = '[]' WHERE id = 'role-reader'");
    const Json revoked = call("listDownloads")["items"][0];
    EXPECT_EQ(revoked["status"], "skipped");
    EXPECT_EQ(revoked["errorCode"], "scheduled_access_revoked");
    EXPECT_TRUE(revoked["filename"].is_null());
    EXPECT_TRUE(revoked["sha256"].is_null());
    EXPECT_TRUE(revoked["sizeBytes"].is_null());
    EXPECT_FALSE(revoked["downloadAvailable"].get<bool>());
    EXPECT_EQ(row("SELECT status FROM scheduled_report_deliveries WHERE id = ?", {readers})->at("status"), "ready");
    EXPECT_EQ(codeOf("downloadFile", {{"id", readers}}), "scheduled_access_revoked");

    // Past its window but not yet expired by a tick: still "ready", no longer downloadable.
    signIn("admin-uuid");
    clock->set(utc("2026-04-09T10:00:00Z"));
    const Json late = call("downloadMetadata", {{"id", run.deliveries.at("admin-uuid")}})["item"];
    EXPECT_EQ(late["status"], "ready");
    EXPECT_FALSE(late["downloadAvailable"].get<bool>());
    EXPECT_EQ(codeOf("downloadFile", {{"id", run.deliveries.at("admin-uuid")}}), "scheduled_download_unavailable");
}

TEST_F(ScheduledRuns, AReadyReportForARecipientWhoLostAccessIsRefusedAndLeavesTheDelivery) {
    addStaff("reader", {"circulation_reports.export"});
    const auto run = claimManualRun({{"recipientIds", {"admin-uuid", "reader"}}});
    exec("DELETE FROM library_access WHERE user_id = 'reader'");
    const std::string before = snapshot(kTables);
    EXPECT_EQ(codeOf([&] { ready(run, "reader"); }), "The requested report libraries are not permitted.");
    EXPECT_EQ(snapshot(kTables), before);
    EXPECT_EQ(codeOf("complete", {{"runId", run.runId}, {"deliveryId", run.deliveries.at("admin-uuid")},
                                  {"status", "done"}}),
              "scheduled_invalid_payload");
}

TEST_F(ScheduledRuns, EveryStoredTimeHasTheOneFixedForm) {
    addStaff("reader", {"circulation_reports.export"});
    clock->set(utc("2026-03-10T10:00:00Z") + std::chrono::microseconds(123));
    const auto run = claimManualRun({{"recipientIds", {"admin-uuid", "reader"}}, {"delivery", "email"},
                                     {"_emailAvailable", true}});
    ready(run, "admin-uuid", "pending");
    call("authorize", {{"id", run.deliveries.at("admin-uuid")}, {"claimEmail", true}});
    call("complete", {{"runId", run.runId}, {"finish", true}});
    clock->set(utc("2026-03-12T10:00:00Z") + std::chrono::microseconds(999999));
    call("tick");
    const auto isFixed = [](const std::string& text) {
        if (text.size() != 24 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
            text[16] != ':' || text[19] != '.' || text[23] != 'Z') {
            return false;
        }
        return std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c) || std::strchr("-T:.Z", c); });
    };
    int checked = 0;
    const std::map<std::string, std::vector<std::string>> columns = {
        {"scheduled_reports", {"next_run_at", "last_run_at", "created_at", "updated_at"}},
        {"scheduled_report_runs", {"scheduled_for", "lease_until", "started_at", "completed_at", "created_at", "updated_at"}},
        {"scheduled_report_deliveries",
         {"generated_at", "expires_at", "email_claimed_at", "created_at", "updated_at"}},
        {"scheduled_report_events", {"created_at"}},
    };
    for (const auto& [table, names] : columns) {
        for (const auto& r : rows("SELECT * FROM " + table)) {
            for (const auto& name : names) {
                if (r[name].is_null()) continue;
                EXPECT_TRUE(isFixed(r[name].get<std::string>())) << table << "." << name << " " << r[name];
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 20);
}

TEST_F(ScheduledRuns, TheTablesComeBackOnAReopenedStoreAndEveryLookupUsesAnIndex) {
    call("listSchedules");
    exec("DROP TABLE scheduled_report_events");
    store().close();
    store().init();
    signInAdministrator();
    testing::StatementTrace trace(store());
    const auto run = claimManualRun({{"delivery", "email"}, {"_emailAvailable", true}});
    ready(run, "admin-uuid", "pending");
    call("authorize", {{"id", run.deliveries.at("admin-uuid")}, {"claimEmail", true}});
    call("complete", {{"runId", run.runId},
                      {"deliveryId", run.deliveries.at("admin-uuid")},
                      {"status", "ready"},
                      {"emailStatus", "failed"},
                      {"finish", true}});
    EXPECT_EQ(call("retry", {{"id", run.runId}, {"idempotencyKey", "k"}})["run"]["status"], "queued");
    call("listRuns");
    call("listDownloads");
    call("detail", {{"id", call("listSchedules")["items"][0]["id"]}});
    call("artifactReferenced", {{"path", "/x"}});
    clock->advance(std::chrono::hours(72));
    call("tick");
    const auto statements = trace.statements();
    EXPECT_EQ(events("run_queued"), 2);
    const std::set<std::string> tables(kTables.begin(), kTables.end());
    EXPECT_EQ(testing::wholeTableScans(store(), statements, tables), std::vector<std::string>{});
    EXPECT_EQ(testing::wholeOrganizationReads(store(), statements, tables), std::vector<std::string>{});
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
