#include <sys/stat.h>

#include <fstream>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "core/reports/report_export_values.h"
#include "core/utils/sha256_stream.h"
#include "features/scheduled_reporting/data/scheduled_report_files.h"
#include "scheduled_runner_fixture.h"
#include "support/loopback_smtp_server.h"
#include "support/manual_one_shot_timer.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::LoopbackSmtpServer;

std::string digestOf(const std::string& bytes) {
    Sha256Stream digest;
    digest.update(bytes);
    return digest.hexDigest();
}

class ForegroundRunner : public testing::ScheduledRunnerTest {
protected:
    ForegroundRunner() {
        addStaff("r2", {"circulation_reports.export"});
        addStaff("r3", {"circulation_reports.export"});
    }
};

TEST_F(ForegroundRunner, ThreeRecipientsGetOneFileAndThreeMailsCarryingItsDigest) {
    LoopbackSmtpServer smtp;
    REQUIRE_SMTP_SERVER(smtp);
    smtpGateway(smtp.port());
    const std::string runId = queueRun({"admin-uuid", "r2", "r3"});

    tick();

    EXPECT_EQ(exports, 1);
    EXPECT_EQ(runRow(runId)["status"], "completed");
    const Json first = deliveryOf("admin-uuid");
    for (const char* recipient : {"admin-uuid", "r2", "r3"}) {
        const Json delivery = deliveryOf(recipient);
        EXPECT_EQ(delivery["status"], "ready") << recipient;
        EXPECT_EQ(delivery["email_status"], "sent") << recipient;
        EXPECT_EQ(delivery["artifact_path"], first["artifact_path"]);
        EXPECT_EQ(delivery["sha256"], first["sha256"]);
    }
    const std::string path = first["artifact_path"].get<std::string>();
    EXPECT_EQ(std::filesystem::path(path).parent_path(), runFolder(runId));
    EXPECT_EQ(filesIn(runFolder(runId)), 1u);
    struct stat info{};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    EXPECT_EQ(first["filename"], "report.xlsx");
    EXPECT_EQ(first["mime"], "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    // The organization's name heads the report, not the administrator's.
    EXPECT_EQ(readWholeFile(path)->substr(0, 19), "excel:City Library:");

    const auto messages = smtp.messages();
    ASSERT_EQ(messages.size(), 3u);
    std::set<std::string> recipients;
    for (const auto& message : messages) {
        bool shortLines = false;
        EXPECT_EQ(digestOf(attachmentOf(message.content, &shortLines)), first["sha256"]);
        EXPECT_TRUE(shortLines);
        EXPECT_NE(message.content.find("Subject: Scheduled reporting: Daily loans"), std::string::npos);
        EXPECT_NE(message.content.find("filename=\"report.xlsx\""), std::string::npos);
        recipients.insert(message.recipients.at(0));
    }
    EXPECT_EQ(recipients, (std::set<std::string>{"admin-uuid@example.org", "r2@example.org", "r3@example.org"}));
    // The engine's run log has the export once, under the owner.
    EXPECT_EQ(rows("SELECT * FROM report_runs WHERE action = 'excel' AND user_id = 'admin-uuid'").size(), 1u);
}

TEST_F(ForegroundRunner, ARecipientWithoutAnAddressIsReadyWithAFailedMailAndTheRunPartial) {
    LoopbackSmtpServer smtp;
    REQUIRE_SMTP_SERVER(smtp);
    smtpGateway(smtp.port());
    const std::string runId = queueRun({"admin-uuid", "r2", "r3"});
    // The address changed after the schedule was saved.
    exec("UPDATE users SET email = 'no address' WHERE uuid = 'r2'");

    tick();

    const Json failed = deliveryOf("r2");
    EXPECT_EQ(failed["status"], "ready");
    EXPECT_EQ(failed["email_status"], "failed");
    EXPECT_EQ(failed["error_code"], "scheduled_recipient_unavailable");
    EXPECT_EQ(runRow(runId)["status"], "partial");
    EXPECT_TRUE(runRow(runId)["error_code"].is_null());
    EXPECT_EQ(smtp.messages().size(), 2u);
}

TEST_F(ForegroundRunner, WithoutAnSmtpGatewayEveryMailFailsAsUnavailable) {
    for (const bool httpGateway : {false, true}) {
        SCOPED_TRACE(httpGateway ? "an HTTP gateway" : "no gateway");
        exec("DELETE FROM local_notification_gateways");
        if (httpGateway) gateway("api", Json{{"endpoint", "https://x.example"}});
        EXPECT_FALSE(repository().emailAvailable());
        exec("DELETE FROM scheduled_report_deliveries");
        const std::string runId = queueRun({"admin-uuid", "r2"});
        tick();
        for (const char* recipient : {"admin-uuid", "r2"}) {
            const Json delivery = deliveryOf(recipient);
            EXPECT_EQ(delivery["status"], "ready");
            EXPECT_EQ(delivery["email_status"], "failed");
            EXPECT_EQ(delivery["error_code"], "scheduled_email_unavailable");
        }
        EXPECT_EQ(runRow(runId)["status"], "partial");
    }
}

TEST_F(ForegroundRunner, ARecipientRefusedAtRcptFailsAndARetrySendsOnlyToIt) {
    LoopbackSmtpServer smtp(LoopbackSmtpServer::Behaviour{.refuseRecipientOnce = "r2@example.org"});
    REQUIRE_SMTP_SERVER(smtp);
    smtpGateway(smtp.port());
    const std::string runId = queueRun({"admin-uuid", "r2"});
    tick();
    EXPECT_EQ(deliveryOf("r2")["email_status"], "failed");
    EXPECT_EQ(deliveryOf("r2")["error_code"], "scheduled_recipient_unavailable");
    EXPECT_EQ(runRow(runId)["status"], "partial");
    ASSERT_EQ(smtp.messages().size(), 1u);

    call("retry", {{"id", runId}, {"idempotencyKey", "retry-1"}});
    tick();
    EXPECT_EQ(exports, 1);  // the stored file is sent again, nothing is generated
    EXPECT_EQ(deliveryOf("r2")["email_status"], "sent");
    EXPECT_EQ(runRow(runId)["status"], "completed");
    const auto messages = smtp.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].recipients, std::vector<std::string>{"r2@example.org"});
    EXPECT_EQ(digestOf(attachmentOf(messages[1].content)), deliveryOf("r2")["sha256"]);
}

TEST_F(ForegroundRunner, AServerRefusingTheMessageAfterItsDataLeavesTheMailRetryable) {
    LoopbackSmtpServer smtp(LoopbackSmtpServer::Behaviour{.refuseData = true});
    REQUIRE_SMTP_SERVER(smtp);
    smtpGateway(smtp.port());
    const std::string runId = queueRun({"admin-uuid"});
    tick();
    EXPECT_EQ(deliveryOf("admin-uuid")["email_status"], "failed");
    EXPECT_EQ(deliveryOf("admin-uuid")["error_code"], "scheduled_email_unavailable");
    EXPECT_EQ(codeOf("retry", {{"id", runId}, {"idempotencyKey", "retry-1"}}), "<no error>");
}

TEST_F(ForegroundRunner, AServerThatStallsAfterTheDataMakesTheMailUncertainAndItIsNeverSentAgain) {
    LoopbackSmtpServer smtp(LoopbackSmtpServer::Behaviour{.stallAfterData = 5.0});
    REQUIRE_SMTP_SERVER(smtp);
    smtpGateway(smtp.port());
    const std::string runId = queueRun({"admin-uuid"});
    runner(std::chrono::milliseconds(1500))->tick();

    const Json delivery = deliveryOf("admin-uuid");
    EXPECT_EQ(delivery["status"], "ready");
    EXPECT_EQ(delivery["email_status"], "uncertain");
    EXPECT_EQ(delivery["error_code"], "scheduled_delivery_uncertain");
    EXPECT_EQ(codeOf("retry", {{"id", runId}, {"idempotencyKey", "retry-1"}}), "scheduled_run_not_retryable");
    tick();
    std::size_t mails = 0;
    for (const auto& command : smtp.commands()) mails += command == "MAIL" ? 1 : 0;
    EXPECT_EQ(mails, 1u);
}

// A scheduled collection file names the built-in material types as the report screen does, in
// the schedule's language; a type that is not built in reads as its key's label, as on screen.
TEST_F(ForegroundRunner, AScheduledFileNamesBuiltInMaterialTypesAsTheScreenDoes) {
    addView("view-collection", "admin-uuid", "collection");
    struct Case {
        const char* key;
        const char* english;
        const char* bengali;
    };
    const std::vector<Case> cases = {{"rare_book", "Rare Book", "দুর্লভ বই"},
                                     {"ebook", "eBook", "ই-বুক"},
                                     {"audiobook", "Audio Book", "অডিও বই"},
                                     {"zine_box", "Zine box", "Zine box"}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string n = std::to_string(i);
        exec("INSERT INTO catalogs (id, primary_title) VALUES (?, ?)", {"cat-" + n, "Title " + n});
        exec("INSERT INTO library_catalogs (id, tenant_id, library_id, catalog_id, material_type_key) VALUES (?, "
             "'local-organization', 'lib-1', ?, ?)",
             {"lc-" + n, "cat-" + n, std::string(cases[i].key)});
        exec("INSERT INTO copies (id, tenant_id, library_id, library_catalog_id, accession_number, status, created_at) "
             "VALUES (?, 'local-organization', 'lib-1', ?, ?, 'available', '2026-03-09T12:00:00.000Z')",
             {"cp-" + n, "lc-" + n, "ACC-" + n});
    }
    for (const char* locale : {"en", "bn"}) {
        SCOPED_TRACE(locale);
        Json payload;
        ForegroundScheduledReportRunnerOptions options;
        options.clock = clock;
        options.exportFile = [&](const Json& given, std::string_view) {
            payload = given;
            return std::string(3000, 'x');
        };
        const Json schedule = createSchedule({{"savedViewId", "view-collection"},
                                              {"locale", locale},
                                              {"idempotencyKey", std::string("collection-") + locale}});
        call("run", {{"id", schedule["id"]}, {"idempotencyKey", std::string("run-collection-") + locale}});
        ForegroundScheduledReportRunner(repository(), std::move(options)).tick();

        ASSERT_TRUE(payload.is_object());
        const report_export::CellDisplay display(payload);
        std::map<std::string, std::string> shown;
        for (const auto& row : payload["rows"]) {
            shown[row.value("accession_number", std::string())] = display.text("material_type", row["material_type"]);
        }
        for (std::size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(shown["ACC-" + std::to_string(i)], std::string(locale) == "en" ? cases[i].english : cases[i].bengali)
                << cases[i].key;
        }
    }
}

TEST_F(ForegroundRunner, ADownloadForARecipientWhoLostAccessFailsAloneAndTheOthersShareTheFile) {
    const std::string runId = queueRun({"admin-uuid", "r2", "r3"}, "download");
    exec("DELETE FROM library_access WHERE user_id = 'r3'");

    tick();

    EXPECT_EQ(exports, 1);
    EXPECT_EQ(runRow(runId)["status"], "partial");
    EXPECT_EQ(runRow(runId)["error_code"], "scheduled_generation_failed");
    EXPECT_EQ(deliveryOf("r3")["status"], "failed");
    EXPECT_EQ(deliveryOf("r3")["error_code"], "scheduled_generation_failed");
    EXPECT_TRUE(deliveryOf("r3")["artifact_path"].is_null());
    for (const char* recipient : {"admin-uuid", "r2"}) {
        EXPECT_EQ(deliveryOf(recipient)["status"], "ready") << recipient;
        EXPECT_EQ(deliveryOf(recipient)["artifact_path"], deliveryOf("admin-uuid")["artifact_path"]) << recipient;
    }
    EXPECT_EQ(filesIn(runFolder(runId)), 1u);
}

TEST_F(ForegroundRunner, ASignOutDuringGenerationCompletesNothingAndTheOwnersLaterTickRemovesTheOrphan) {
    const std::string runId = queueRun({"admin-uuid", "r2"}, "download");
    duringExport = [this] { userKey = "someone-else"; };
    tick();
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(runRow(runId)["status"], "processing");
    EXPECT_EQ(deliveryOf("admin-uuid")["status"], "queued");
    EXPECT_EQ(deliveryOf("r2")["status"], "queued");
    EXPECT_EQ(filesIn(runFolder(runId)), 1u);

    duringExport = nullptr;
    userKey = "admin-uuid";
    clock->advance(std::chrono::seconds(901));
    tick();
    EXPECT_EQ(runRow(runId)["status"], "failed");
    EXPECT_EQ(runRow(runId)["error_code"], "scheduled_worker_interrupted");
    EXPECT_EQ(filesIn(runFolder(runId)), 0u);
    EXPECT_TRUE(std::filesystem::exists(runFolder(runId)));
}

TEST_F(ForegroundRunner, ExpiredFilesAreDeletedOnlyInsideTheReportsFolder) {
    const std::string runId = queueRun({"admin-uuid", "r2"}, "download");
    tick();
    const auto inside = std::filesystem::path(deliveryOf("admin-uuid")["artifact_path"].get<std::string>());
    const auto outside = support.path() / "outside.xlsx";
    std::ofstream(outside) << "keep me";
    exec("UPDATE scheduled_report_deliveries SET artifact_path = ? WHERE recipient_id = 'r2'", {outside.string()});
    exec("UPDATE scheduled_report_deliveries SET expires_at = '2026-03-01T00:00:00.000Z'");

    tick();

    EXPECT_FALSE(std::filesystem::exists(inside));
    EXPECT_TRUE(std::filesystem::exists(runFolder(runId)));
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_EQ(deliveryOf("r2")["status"], "expired");
}

TEST_F(ForegroundRunner, ALocalDownloadReadsOnlyFilesInsideTheReportsFolder) {
    queueRun({"admin-uuid"}, "download");
    tick();
    const Json delivery = deliveryOf("admin-uuid");
    const std::string id = delivery["id"].get<std::string>();
    EXPECT_EQ(digestOf(repository().download(id)), delivery["sha256"]);

    const auto outside = support.path() / "secret.txt";
    std::ofstream(outside) << "not a report";
    const auto link = runFolder(delivery["run_id"].get<std::string>()) / "link.xlsx";
    std::filesystem::create_symlink(outside, link);
    for (const auto& stored : {outside.string(), link.string(),
                               (support.path() / "scheduled-reports" / ".." / "secret.txt").string()}) {
        SCOPED_TRACE(stored);
        exec("UPDATE scheduled_report_deliveries SET artifact_path = ?", {stored});
        EXPECT_EQ(codeOf([&] { repository().download(id); }), "scheduled_download_unavailable");
    }
}

TEST_F(ForegroundRunner, TheTimerTicksEveryMinuteOnTheWorkerAndNothingAfterDispose) {
    auto timer = std::make_shared<testing::ManualOneShotTimer>();
    auto worker = std::make_shared<ManualBackgroundExecutor>();
    ForegroundScheduledReportRunnerOptions options;
    options.clock = clock;
    options.timer = timer;
    options.worker = worker;
    options.exportFile = [this](const Json&, std::string_view) {
        ++exports;
        return std::string("file");
    };
    auto runner = std::make_unique<ForegroundScheduledReportRunner>(repository(), std::move(options));
    runner->start();
    runner->start();
    EXPECT_EQ(timer->due(), clock->now() + std::chrono::seconds(60));
    EXPECT_EQ(worker->drain(), 1);

    queueRun({"admin-uuid"}, "download");
    ASSERT_TRUE(timer->fire());
    EXPECT_EQ(timer->due(), clock->now() + std::chrono::seconds(60));
    EXPECT_EQ(worker->drain(), 1);
    EXPECT_EQ(exports, 1);

    queueRun({"r2"}, "download");
    runner->dispose();
    EXPECT_FALSE(timer->due().has_value());
    runner->tick();
    EXPECT_EQ(exports, 1);
    runner.reset();
    EXPECT_EQ(worker->drain(), 0);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
