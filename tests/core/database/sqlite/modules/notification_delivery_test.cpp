#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/errors/errors.h"
#include "notification_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::kTenant;
using Json = nlohmann::ordered_json;
using Module = NotificationManagementModule;
using std::chrono::minutes;
using std::chrono::seconds;

class NotificationDeliveryTest : public testing::NotificationStoreTest {
protected:
    NotificationDeliveryTest() {
        addMember({});
        enableRules({{"profile_updated", "sms"}});
    }

    // Queues one SMS for member m-1 and answers its id.
    std::string queueOne(const std::string& source) {
        const auto ids = notifications().queueLocalNotificationEvent(kTenant, "profile_updated",
                                                                     Json{{"member_id", "m-1"}, {"id", source}});
        EXPECT_EQ(ids.size(), 1u);
        return ids.empty() ? std::string() : ids.front();
    }

    sqlite::Row row(const std::string& id) {
        return rows("SELECT * FROM local_notification_deliveries WHERE id = ?", {id}).at(0);
    }

    std::vector<std::string> pendingIds() {
        std::vector<std::string> ids;
        for (const auto& pending : notifications().getPendingNotificationDeliveriesData(kTenant)) {
            ids.push_back(pending["id"].get<std::string>());
        }
        return ids;
    }
};

TEST_F(NotificationDeliveryTest, ARowWaitingForItsNextAttemptIsListedOnlyWhenDue) {
    const std::string id = queueOne("src-1");
    exec("UPDATE local_notification_deliveries SET next_attempt_at = '2026-08-20T10:01:00.000Z' WHERE id = ?", {id});
    EXPECT_TRUE(pendingIds().empty());
    EXPECT_FALSE(notifications().claimNotificationDeliveryData(id));
    _clock->advance(minutes(1));
    EXPECT_EQ(pendingIds(), std::vector<std::string>{id});
    EXPECT_TRUE(notifications().claimNotificationDeliveryData(id));
}

TEST_F(NotificationDeliveryTest, OnePassListsTheTwentyFiveOldestDueRows) {
    std::vector<std::string> ids;
    for (int i = 0; i < 30; ++i) {
        ids.push_back(queueOne("src-" + std::to_string(i)));
        _clock->advance(seconds(1));
    }
    // Skipped and other organizations' rows are never listed.
    addMember({.id = "m-no-phone", .phone = std::nullopt});
    notifications().queueLocalNotificationEvent(kTenant, "profile_updated", Json{{"member_id", "m-no-phone"}});

    const auto listed = pendingIds();
    EXPECT_EQ(listed, std::vector<std::string>(ids.begin(), ids.begin() + 25));
    EXPECT_TRUE(notifications().getPendingNotificationDeliveriesData("org-2").empty());
}

TEST_F(NotificationDeliveryTest, ARowIsClaimedOnceAndTheClaimCountsTheAttempt) {
    const std::string id = queueOne("src-1");
    const auto before = _store->changeCounter();
    EXPECT_TRUE(notifications().claimNotificationDeliveryData(id));
    EXPECT_FALSE(notifications().claimNotificationDeliveryData(id));
    EXPECT_FALSE(notifications().claimNotificationDeliveryData("no-such-delivery"));
    EXPECT_EQ(_store->changeCounter(), before + 1);

    const auto claimed = row(id);
    EXPECT_EQ(claimed["status"], "processing");
    EXPECT_EQ(claimed["attempts"], 1);
    EXPECT_EQ(claimed["processing_at"], "2026-08-20T10:00:00.000Z");
    EXPECT_TRUE(pendingIds().empty());
}

TEST_F(NotificationDeliveryTest, TwoOverlappingPassesClaimEachDeliveryOnce) {
    std::vector<std::string> ids;
    for (int i = 0; i < 20; ++i) ids.push_back(queueOne("src-" + std::to_string(i)));

    std::atomic<int> claims{0};
    const auto passOnce = [&] {
        for (const auto& pending : notifications().getPendingNotificationDeliveriesData(kTenant)) {
            if (notifications().claimNotificationDeliveryData(pending["id"].get<std::string>())) ++claims;
        }
    };
    for (int round = 0; round < 5; ++round) {
        exec("UPDATE local_notification_deliveries SET status = 'queued', attempts = 0, processing_at = NULL");
        claims = 0;
        std::thread first(passOnce);
        std::thread second(passOnce);
        first.join();
        second.join();
        EXPECT_EQ(claims.load(), 20);
        EXPECT_EQ(value("SELECT COUNT(*) FROM local_notification_deliveries WHERE attempts = 1 AND status = 'processing'"),
                  20);
    }
}

TEST_F(NotificationDeliveryTest, ATransientFailureRetriesAfterAMinuteAndASuccessClearsTheReason) {
    const std::string id = queueOne("src-1");
    ASSERT_TRUE(notifications().claimNotificationDeliveryData(id));
    EXPECT_TRUE(notifications().recordNotificationDeliveryFailure(id, "The connection timed out.", true));

    auto waiting = row(id);
    EXPECT_EQ(waiting["status"], "queued");
    EXPECT_EQ(waiting["next_attempt_at"], "2026-08-20T10:01:00.000Z");
    EXPECT_TRUE(waiting["processing_at"].is_null());
    EXPECT_EQ(waiting["failure_reason"], "The connection timed out.");
    EXPECT_EQ(waiting["attempts"], 1);
    const auto history = notifications().getNotificationHistoryData(kTenant, {});
    EXPECT_EQ(history.items.at(0)["failure_reason"], "The connection timed out.");

    _clock->advance(seconds(60));
    ASSERT_EQ(pendingIds(), std::vector<std::string>{id});
    ASSERT_TRUE(notifications().claimNotificationDeliveryData(id));
    notifications().completeNotificationTestDeliveryData(id, true);

    const auto sent = row(id);
    EXPECT_EQ(sent["status"], "sent");
    EXPECT_EQ(sent["attempts"], 2);
    EXPECT_TRUE(sent["failure_reason"].is_null());
    EXPECT_EQ(sent["sent_at"], "2026-08-20T10:01:00.000Z");
}

TEST_F(NotificationDeliveryTest, TheThirdTransientFailureIsFinal) {
    const std::string id = queueOne("src-1");
    // Each failure: whether it is retried, and when the next attempt is due.
    const std::vector<std::tuple<bool, std::string, minutes>> expected = {
        {true, "2026-08-20T10:01:00.000Z", minutes(1)},  // 60 s after the first failure
        {true, "2026-08-20T10:03:00.000Z", minutes(2)},  // 120 s after the second
        {false, "", minutes(0)},
    };
    for (const auto& [retried, nextAttempt, wait] : expected) {
        ASSERT_EQ(pendingIds(), std::vector<std::string>{id});
        ASSERT_TRUE(notifications().claimNotificationDeliveryData(id));
        EXPECT_EQ(notifications().recordNotificationDeliveryFailure(id, "Provider returned 503.", true), retried);
        const auto stored = row(id);
        if (retried) {
            EXPECT_EQ(stored["status"], "queued");
            EXPECT_EQ(stored["next_attempt_at"], nextAttempt);
            _clock->advance(wait);
        } else {
            EXPECT_EQ(stored["status"], "failed");
            EXPECT_TRUE(stored["next_attempt_at"].is_null());
            EXPECT_EQ(stored["attempts"], 3);
        }
    }
    _clock->advance(minutes(30));
    EXPECT_TRUE(pendingIds().empty());
}

TEST_F(NotificationDeliveryTest, APermanentFailureIsFinalAtOnce) {
    const std::string id = queueOne("src-1");
    ASSERT_TRUE(notifications().claimNotificationDeliveryData(id));
    EXPECT_FALSE(notifications().recordNotificationDeliveryFailure(id, "The provider could not deliver this notification.",
                                                                   false));
    EXPECT_EQ(row(id)["status"], "failed");
    EXPECT_EQ(row(id)["attempts"], 1);
}

TEST(NotificationRetryRule, RetriesOnlyTransientFailuresWithAttemptsLeft) {
    const std::vector<std::tuple<int, bool, std::optional<int>>> cases = {
        {0, true, 60}, {1, true, 120}, {2, true, std::nullopt}, {5, true, std::nullopt},
        {0, false, std::nullopt}, {-1, true, 60},
    };
    for (const auto& [earlier, transient, delay] : cases) {
        EXPECT_EQ(Module::retryDelaySeconds(earlier, transient), delay) << earlier << " " << transient;
    }
    const std::vector<std::pair<std::string, bool>> errors = {
        {"Connection refused", true},        {"Request TIMEOUT", true},  {"Temporary failure in name resolution", true},
        {"HTTP 429 Too Many Requests", true}, {"Provider returned 502.", true}, {"provider returned 404.", false},
        {"Invalid recipient", false},         {"Provider returned 5xx", false},
    };
    for (const auto& [text, transient] : errors) EXPECT_EQ(Module::isTransientDeliveryError(text), transient) << text;
}

TEST_F(NotificationDeliveryTest, AStalePassOfAnOlderListingCannotSkipARetryWait) {
    const std::string id = queueOne("src-1");
    const auto staleListing = pendingIds();
    ASSERT_TRUE(notifications().claimNotificationDeliveryData(id));
    notifications().recordNotificationDeliveryFailure(id, "timeout", true);
    // The other pass still holds the row from its listing; the row now waits for its retry.
    EXPECT_FALSE(notifications().claimNotificationDeliveryData(staleListing.at(0)));
    EXPECT_EQ(row(id)["attempts"], 1);
}

TEST_F(NotificationDeliveryTest, ARowLeftInProcessingIsTakenBackAfterTheLease) {
    const std::string interrupted = queueOne("src-1");
    const std::string exhausted = queueOne("src-2");
    const std::string test = notifications().createNotificationTestDeliveryData(kTenant, "sms", "****0200", "Test body",
                                                                                "profile_updated", std::nullopt,
                                                                                std::nullopt, 1);
    ASSERT_TRUE(notifications().claimNotificationDeliveryData(interrupted));
    ASSERT_TRUE(notifications().claimNotificationDeliveryData(exhausted));
    exec("UPDATE local_notification_deliveries SET attempts = 3 WHERE id = ?", {exhausted});

    _clock->advance(Module::kProcessingLease - seconds(1));
    EXPECT_TRUE(pendingIds().empty());
    EXPECT_EQ(row(interrupted)["status"], "processing");

    _clock->advance(seconds(1));
    EXPECT_EQ(pendingIds(), std::vector<std::string>{interrupted});
    EXPECT_EQ(row(interrupted)["failure_reason"], "The previous delivery attempt was interrupted.");
    EXPECT_EQ(row(exhausted)["status"], "failed");
    EXPECT_EQ(row(test)["status"], "failed");
    ASSERT_TRUE(notifications().claimNotificationDeliveryData(interrupted));
    EXPECT_EQ(row(interrupted)["attempts"], 2);
}

TEST_F(NotificationDeliveryTest, TheRecipientIsTheMembersCurrentAddress) {
    struct Case {
        const char* name;
        std::optional<std::string> email, phone, phoneIdentity;
        const char* channel;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"email", " new@example.org ", "+1555", std::nullopt, "email", "new@example.org"},
        {"blank email", "   ", "+1555", std::nullopt, "email", std::nullopt},
        {"phone", std::nullopt, " +15550100 ", std::nullopt, "sms", "+15550100"},
        {"identity first", std::nullopt, "+1555", "+8801711", "whatsapp", "+8801711"},
        // A stored identity is taken before the phone, even when it is blank.
        {"blank identity", std::nullopt, "+1555", "  ", "sms", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("UPDATE members SET email = ?, phone = ?, phone_identity = ? WHERE id = 'm-1'",
             {c.email, c.phone, c.phoneIdentity});
        EXPECT_EQ(notifications().getNotificationRecipientData(kTenant, "m-1", c.channel), c.expected);
    }
    EXPECT_EQ(notifications().getNotificationRecipientData(kTenant, "m-404", "email"), std::nullopt);
    EXPECT_EQ(notifications().getNotificationRecipientData("org-2", "m-1", "sms"), std::nullopt);
}

TEST_F(NotificationDeliveryTest, ATestMessageIsRecordedAsADeliveryAndCompleted) {
    const std::string id = notifications().createNotificationTestDeliveryData(
        kTenant, "email", "ad***@example.org", "Body", "profile_updated", std::string("[Test] Hello"),
        std::string("tpl-1"), 1);
    auto stored = row(id);
    EXPECT_EQ(stored["status"], "processing");
    EXPECT_EQ(stored["attempts"], 1);
    EXPECT_TRUE(stored["member_id"].is_null());
    EXPECT_TRUE(stored["dedupe_key"].is_null());
    EXPECT_EQ(stored["rendered_subject"], "[Test] Hello");

    notifications().completeNotificationTestDeliveryData(id, false, std::string("The provider rejected it."));
    stored = row(id);
    EXPECT_EQ(stored["status"], "failed");
    EXPECT_EQ(stored["failure_reason"], "The provider rejected it.");
    EXPECT_TRUE(stored["sent_at"].is_null());

    signInStaff({"notifications.view"});
    EXPECT_THROW(notifications().createNotificationTestDeliveryData(kTenant, "sms", "x", "b", "profile_updated",
                                                                    std::nullopt, std::nullopt, 1),
                 StateError);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
