// A reminder of a loan is checked against the loan when it is sent, also on a retry, and a return
// withdraws the loan's queued reminders.
#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/notification_loan_reminders.h"
#include "sqlite_notification_service_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::FakeHttpResponse;
using testing::kTenant;
using Json = nlohmann::ordered_json;

class LoanReminderSendingTest : public testing::SqliteNotificationServiceTest {
protected:
    LoanReminderSendingTest() : SqliteNotificationServiceTest(testing::StorePreparation::catalogue) {
        addMember({});
        _store->withConnection([&](sqlite::Connection& db) { _store->collectionItems().schema().ensureTables(db); });
        // Due a day before the fixture's clock (2026-08-20 10:00 UTC).
        for (const char* id : {"loan-1", "loan-2"}) {
            exec("INSERT INTO circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, copy_id, "
                 "member_id, transaction_type, status, opened_at, due_at, created_at, updated_at) VALUES (?, ?, ?, 'L1', "
                 "?, 'm-1', 'issue', 'issued', '2026-08-01T10:00:00.000Z', '2026-08-19T10:00:00.000Z', 'x', 'x')",
                 {id, id, kTenant, std::string("copy-") + id});
        }
        server.on("POST", "/send", FakeHttpResponse::text(503, "busy"));
        activate(apiGateway(server.url("/send")));
    }

    std::string queueOverdue(const std::string& loanId) {
        enableRules({{"overdue_reminder", "sms"}});
        const auto ids = notifications().queueLocalNotificationEvent(
            kTenant, "overdue_reminder",
            Json{{"member_id", "m-1"},
                 {"id", "scheduled:overdue_reminder:" + loanId + ":2026-08-20"},
                 {"notification_links", Json::array({Json{{"kind", "loan"}, {"id", loanId}}})}},
            std::vector<std::string>{"sms"});
        EXPECT_EQ(ids.size(), 1u);
        return ids.empty() ? std::string() : ids.front();
    }
    void close(const std::string& loanId) {
        exec("UPDATE circulation_transactions SET closed_at = '2026-08-20T10:00:00.000Z', status = 'returned' "
             "WHERE id = ?",
             {loanId});
    }
};

TEST_F(LoanReminderSendingTest, AReminderOfALoanReturnedAfterItWasQueuedIsNeverSentAlsoOnARetry) {
    const std::string direct = queueOverdue("loan-1");
    const std::string retried = queueOverdue("loan-2");
    close("loan-1");
    const std::size_t before = server.requestCount();  // the gateway's activation check

    // loan-1 came back before the pass; the gateway fails loan-2's first try.
    service->processPending(kTenant);
    EXPECT_EQ(delivery(direct)["status"], "cancelled");
    ASSERT_EQ(server.requestCount(), before + 1);
    ASSERT_EQ(delivery(retried)["status"], "queued");

    // loan-2 comes back before the retry.
    close("loan-2");
    _clock->advance(std::chrono::seconds(60));
    service->processPending(kTenant);
    EXPECT_EQ(server.requestCount(), before + 1);
    EXPECT_EQ(delivery(retried)["status"], "cancelled");
}

TEST_F(LoanReminderSendingTest, AReturnWithdrawsOnlyItsOwnLoansQueuedReminders) {
    const std::string returned = queueOverdue("loan-1");
    const std::string other = queueOverdue("loan-2");
    _store->executeTransaction([&](sqlite::Connection& db) { cancelQueuedLoanReminders(db, kTenant, "loan-1"); });
    EXPECT_EQ(delivery(returned)["status"], "cancelled");
    EXPECT_EQ(delivery(other)["status"], "queued");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
