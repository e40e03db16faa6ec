#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/errors/errors.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/utils/background_executor.h"
#include "sqlite_notification_service_fixture.h"
#include "support/error_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::kTenant;
using testing::messageOf;
using Json = nlohmann::ordered_json;

// Counts the sending passes it is asked for; fails them when told to.
class RecordingNotifications final : public NotificationManagementService {
public:
    Map overview(const std::string&) override { return {}; }
    Map saveRules(const std::string&, const std::vector<Map>&, const std::optional<std::string>&) override { return {}; }
    Map saveTemplate(const std::string&, const Map&) override { return {}; }
    Map previewTemplate(const std::string&, const Map&) override { return {}; }
    Map restoreTemplate(const std::string&, const std::string&) override { return {}; }
    Map saveGateway(const std::string&, const Map&) override { return {}; }
    Map testGateway(const std::string&, const std::string&) override { return {}; }
    Map sendGatewayTest(const std::string&, const std::string&, const std::string&,
                        const std::optional<Map>& = std::nullopt) override {
        return {};
    }
    Map history(const std::string&, const Map& = Map::object()) override { return {}; }
    void processPending(const std::string& organizationId) override {
        passes.push_back(organizationId);
        if (duringPass) std::exchange(duringPass, nullptr)();
        if (fail) throw std::runtime_error("gateway offline");
    }

    std::vector<std::string> passes;
    bool fail = false;
    std::function<void()> duringPass;
};

class CirculationRemindersTest : public testing::SqliteNotificationServiceTest {
protected:
    CirculationRemindersTest() : SqliteNotificationServiceTest(testing::StorePreparation::catalogue) {
        addMember({});
        addMember({.id = "m-2", .name = "Ben Noemail", .card = std::string("C-200"), .email = std::nullopt});
        _store->collectionItems().schema().ensureTables();
        enableRules({{"overdue_reminder", "email"}, {"circulation_exception_notice", "email"},
                     {"overdue_reminder", "sms"}, {"overdue_reminder", "whatsapp"}});
        circulation = std::make_unique<SqliteCirculationService>(*_store, recorder, executor, _clock);
    }

    // One loan (or reservation) of a copy of a catalogue record titled `title`, in lib-1.
    void addTransaction(const std::string& id, const std::string& member, const std::string& title,
                        const std::string& type, std::optional<std::string> dueAt,
                        std::optional<std::string> closedAt = std::nullopt, const std::string& library = "lib-1") {
        exec("INSERT OR IGNORE INTO catalogs (id, primary_title) VALUES (?, ?)", {"cat-" + title, title});
        exec("INSERT OR IGNORE INTO library_catalogs (id, tenant_id, library_id, catalog_id) VALUES (?, ?, ?, ?)",
             {"lc-" + title, kTenant, library, "cat-" + title});
        exec("INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, library_catalog_id, member_id, "
             "transaction_type, status, opened_at, due_at, closed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {id, kTenant, library, "copy-" + id, "lc-" + title, member, type,
              closedAt ? "returned" : (type == "reservation" ? "queued" : "issued"), "2026-08-01T10:00:00.000Z",
              dueAt, closedAt});
    }

    int auditCount() {
        return value("SELECT COUNT(*) FROM audit_logs WHERE auditable_type = 'circulation_notification_batch'")
            .get<int>();
    }
    Json lastAudit() {
        return Json::parse(value("SELECT new_values FROM audit_logs WHERE auditable_type = "
                                 "'circulation_notification_batch' ORDER BY rowid DESC LIMIT 1")
                               .get<std::string>());
    }

    std::shared_ptr<RecordingNotifications> recorder = std::make_shared<RecordingNotifications>();
    std::shared_ptr<ManualBackgroundExecutor> executor = std::make_shared<ManualBackgroundExecutor>();
    std::unique_ptr<SqliteCirculationService> circulation;
};

TEST_F(CirculationRemindersTest, WhatsAppWithoutConfirmedConsentIsRefusedBeforeAnythingIsQueued) {
    addTransaction("t-1", "m-1", "Dune", "issue", "2026-08-19T10:00:00.000Z");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] {
                  circulation->sendOverdueReminders(kTenant, {"email", "whatsapp"}, {"t-1"}, false);
              }),
              "WhatsApp consent must be confirmed before local notifications are queued.");
    EXPECT_TRUE(deliveries().empty());
    EXPECT_EQ(auditCount(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM local_notification_preferences"), 0);
}

TEST_F(CirculationRemindersTest, OnlyAnOpenLoanPastItsDueTimeIsAnOverdueReminder) {
    // Now is 2026-08-20T10:00Z.
    addTransaction("due-minute-ago", "m-1", "Dune", "issue", "2026-08-20T09:59:00.000Z");
    addTransaction("renewed-overdue", "m-1", "Emma", "Renewal", "2026-08-20T11:30:00+02:00");
    addTransaction("due-in-hour", "m-1", "Faust", "issue", "2026-08-20T11:00:00.000Z");
    addTransaction("returned", "m-1", "Gilgamesh", "issue", "2026-08-10T10:00:00.000Z", "2026-08-15T10:00:00.000Z");
    addTransaction("reservation", "m-1", "Hamlet", "reservation", "2026-08-10T10:00:00.000Z");
    addTransaction("unreadable", "m-1", "Iliad", "issue", "last tuesday");

    const Json answer = circulation->sendOverdueReminders(
        kTenant, {"email"},
        {"due-minute-ago", "renewed-overdue", "due-in-hour", "returned", "reservation", "unreadable"}, false);

    EXPECT_EQ(answer["message"], "Circulation notifications queued.");
    EXPECT_EQ(answer["members"], 1);
    EXPECT_EQ(answer["items"], 6);
    EXPECT_EQ(answer["queued"], 2);
    ASSERT_EQ(answer["results"].size(), 2u);
    // The groups follow the order in which the store answers the rows.
    const bool overdueFirst = answer["results"][0]["eventKey"] == "overdue_reminder";
    const Json overdueGroup = answer["results"][overdueFirst ? 0 : 1];
    const Json noticeGroup = answer["results"][overdueFirst ? 1 : 0];
    EXPECT_EQ(overdueGroup, (Json{{"memberId", "m-1"}, {"items", 2}, {"eventKey", "overdue_reminder"},
                                  {"deliveries", 1}, {"status", "queued"}}));
    EXPECT_EQ(noticeGroup["eventKey"], "circulation_exception_notice");
    EXPECT_EQ(noticeGroup["items"], 4);
    // The group's titles replace the item title in the rendered message.
    const auto overdue = rows("SELECT rendered_body FROM local_notification_deliveries WHERE event_key = "
                              "'overdue_reminder'");
    ASSERT_EQ(overdue.size(), 1u);
    const std::string body = overdue[0]["rendered_body"].get<std::string>();
    EXPECT_TRUE(body.find("Dune, Emma") != std::string::npos || body.find("Emma, Dune") != std::string::npos) << body;
    EXPECT_EQ(lastAudit()["members"], 2);  // groups, where the answer counts members
    EXPECT_EQ(lastAudit()["deliveries_queued"], 2);
}

TEST_F(CirculationRemindersTest, UnknownDuplicateAndInaccessibleIdsAreSkipped) {
    addTransaction("t-1", "m-1", "Dune", "issue", "2026-08-19T10:00:00.000Z");
    addTransaction("t-2", "m-1", "Emma", "issue", "2026-08-19T10:00:00.000Z");
    addTransaction("t-3", "m-1", "Faust", "issue", "2026-08-19T10:00:00.000Z");
    addTransaction("t-other-library", "m-1", "Gilgamesh", "issue", "2026-08-19T10:00:00.000Z", std::nullopt, "lib-2");
    signInStaff({"circulation.view", "circulation.return"}, {"lib-1"});

    const Json answer = circulation->sendOverdueReminders(
        kTenant, {"email"}, {"t-1", "t-2", "t-3", "missing-1", "missing-2", "t-1", "t-other-library"}, false);
    EXPECT_EQ(answer["items"], 3);
    EXPECT_EQ(answer["skipped"], 4);
    EXPECT_EQ(answer["results"].size(), 1u);
    EXPECT_EQ(lastAudit()["transaction_ids"].size(), 3u);

    signInStaff({"notifications.view"}, {"lib-1"});
    EXPECT_EQ(messageOf<StateError>([&] { circulation->sendOverdueReminders(kTenant, {"email"}, {"t-1"}, false); }),
              "The current staff role cannot perform this action.");
}

TEST_F(CirculationRemindersTest, NothingQueuedAnswersSoAndStartsNoSendingPass) {
    addTransaction("t-1", "m-2", "Dune", "issue", "2026-08-19T10:00:00.000Z");  // m-2 has no e-mail address
    Json answer = circulation->sendOverdueReminders(kTenant, {"email"}, {"t-1"}, false);
    EXPECT_EQ(answer["message"], "No circulation notifications could be queued.");
    EXPECT_EQ(answer["results"][0]["status"], "skipped");
    EXPECT_EQ(answer["results"][0]["deliveries"], 0);

    answer = circulation->sendOverdueReminders(kTenant, {"email"}, {}, false);
    EXPECT_EQ(answer, (Json{{"message", "No circulation notifications could be queued."}, {"members", 0},
                            {"items", 0}, {"queued", 0}, {"skipped", 0}, {"results", Json::array()}}));
    EXPECT_EQ(auditCount(), 2);
    EXPECT_EQ(executor->pending(), 0u);
}

TEST_F(CirculationRemindersTest, ConfirmedWhatsAppRecordsConsentAndAFailedSendingPassIsOnlyLogged) {
    addTransaction("t-1", "m-1", "Dune", "issue", "2026-08-19T10:00:00.000Z");
    recorder->fail = true;
    const Json answer = circulation->sendOverdueReminders(kTenant, {"whatsapp"}, {"t-1"}, true);
    EXPECT_EQ(answer["queued"], 1);
    EXPECT_EQ(value("SELECT whatsapp_enabled FROM local_notification_preferences WHERE member_id = 'm-1'"), 1);
    EXPECT_EQ(lastAudit()["whatsapp_consent_members"], 1);
    ASSERT_EQ(executor->pending(), 1u);
    EXPECT_EQ(executor->drain(), 1);  // the failure stays inside the task
    EXPECT_EQ(recorder->passes, std::vector<std::string>{kTenant});
}

// A busy desk never piles up sending passes: requests while one waits join it, and a request
// while one runs gets one more, since the running pass may have read already.
TEST_F(CirculationRemindersTest, AtMostOneSendingPassWaitsWhileTheDeskKeepsQueueing) {
    for (const char* id : {"t-1", "t-2", "t-3", "t-4"}) {
        addTransaction(id, "m-1", std::string("Title ") + id, "issue", "2026-08-19T10:00:00.000Z");
    }
    const auto send = [&](const char* id) {
        _clock->advance(std::chrono::seconds(1));  // each send is a batch of its own
        EXPECT_EQ(circulation->sendOverdueReminders(kTenant, {"email"}, {id}, false)["queued"], 1);
    };
    for (const char* id : {"t-1", "t-2", "t-3"}) send(id);
    EXPECT_EQ(executor->pending(), 1u);

    recorder->duringPass = [&] { send("t-4"); };
    EXPECT_EQ(executor->drain(), 2);
    EXPECT_EQ(recorder->passes, (std::vector<std::string>{kTenant, kTenant}));
    EXPECT_EQ(executor->pending(), 0u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
