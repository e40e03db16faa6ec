// A queued notice is checked against what it speaks of: a change made before it is sent (also on a
// retry, also after the pass listed it) cancels it with its reason and nothing reaches the
// gateway; a desk group goes out for the loans that still hold; a daily notice goes out once per
// loan, rule and channel on the organization's day, whoever queued it.
#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/notification_loan_reminders.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/utils/background_executor.h"
#include "sqlite_notification_service_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::FakeHttpResponse;
using testing::kTenant;
using Json = nlohmann::ordered_json;

// Runs no pass of its own: the tests start the sending passes themselves.
class NoPassNotifications final : public NotificationManagementService {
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
    void processPending(const std::string&) override {}
};

enum class Source { desk, scheduled, storeEvent };
enum class Change {
    returned,
    renewed,
    busyThenReturned,
    renewedAfterListing,
    reservationCancelled,
    reservationCollected,
    invoicePaid,
    membershipRenewed,
};

struct StillDueCase {
    const char* name;
    Source source;
    const char* event;
    Change change;
    const char* reason;
};

constexpr const char* kLoanReason = "The loan was returned or renewed before this reminder was sent.";

class NotificationStillDueTest : public testing::SqliteNotificationServiceTest {
protected:
    NotificationStillDueTest() : SqliteNotificationServiceTest(testing::StorePreparation::catalogue) {
        addMember({});
        _store->collectionItems().schema().ensureTables();
        server.on("POST", "/send", [this](const testing::FakeHttpRequest&) {
            return FakeHttpResponse::text(busy ? 503 : 200, busy ? "busy" : "ok");
        });
        activate(apiGateway(server.url("/send")));
        sentBefore = server.requestCount();
        circulation = std::make_unique<SqliteCirculationService>(*_store, std::make_shared<NoPassNotifications>(),
                                                                 std::make_shared<ManualBackgroundExecutor>(), _clock);
    }

    // A loan of `title` for m-1, due before the fixture's clock (2026-08-20 10:00 UTC) by default.
    void addLoan(const std::string& id, const std::string& title, const std::string& dueAt = "2026-08-19T10:00:00.000Z",
                 const std::string& type = "issue", const std::string& status = "issued") {
        exec("INSERT OR IGNORE INTO catalogs (id, primary_title) VALUES (?, ?)", {"cat-" + title, title});
        exec("INSERT OR IGNORE INTO library_catalogs (id, tenant_id, library_id, catalog_id) VALUES (?, ?, 'lib-1', ?)",
             {"lc-" + title, kTenant, "cat-" + title});
        exec("INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, library_catalog_id, member_id, "
             "transaction_type, status, opened_at, due_at) VALUES (?, ?, 'lib-1', ?, ?, 'm-1', ?, ?, "
             "'2026-08-01T10:00:00.000Z', ?)",
             {id, kTenant, "copy-" + id, "lc-" + title, type, status, dueAt});
    }
    // As the circulation store does: the loan's row and the withdrawal in one transaction.
    void returnLoan(const std::string& id, bool withdraw = true) {
        _store->executeTransaction([&](sqlite::Connection& db) {
            db.execute("UPDATE circulation_transactions SET closed_at = '2026-08-20T10:00:00.000Z', status = 'returned' "
                       "WHERE id = ?",
                       {id});
            if (withdraw) cancelQueuedLoanReminders(db, kTenant, id);
        });
    }
    void renewLoan(const std::string& id, bool withdraw = true) {
        _store->executeTransaction([&](sqlite::Connection& db) {
            db.execute("UPDATE circulation_transactions SET due_at = '2026-08-29T10:00:00.000Z', "
                       "transaction_type = 'renewal' WHERE id = ?",
                       {id});
            if (withdraw) cancelQueuedLoanReminders(db, kTenant, id);
        });
    }
    std::size_t sent() const { return server.requestCount() - sentBefore; }
    std::vector<sqlite::Row> queuedOf(const std::string& event) {
        return rows("SELECT * FROM local_notification_deliveries WHERE event_key = ? ORDER BY created_at, id", {event});
    }

    bool busy = false;
    std::size_t sentBefore = 0;
    std::unique_ptr<SqliteCirculationService> circulation;
};

class StillDueTableTest : public NotificationStillDueTest, public ::testing::WithParamInterface<StillDueCase> {};

TEST_P(StillDueTableTest, AChangeBeforeSendingCancelsTheNoticeWithItsReason) {
    const StillDueCase& c = GetParam();
    enableRules({{c.event, "sms"}});
    addLoan("loan-1", "Dune");
    if (c.change == Change::reservationCancelled || c.change == Change::reservationCollected) {
        addLoan("res-1", "Emma", "2026-08-22T10:00:00.000Z", "reservation", "ready_for_pickup");
    }
    if (c.change == Change::invoicePaid) {
        exec("INSERT INTO account_invoices (id, tenant_id, library_id, invoice_number, member_id, party_name, "
             "invoice_date, currency_code, subtotal_minor, total_minor, balance_minor, status, source_type, "
             "description, created_by, updated_by, created_at, updated_at) VALUES ('inv-1', ?, 'lib-1', 'I-1', 'm-1', "
             "'Ada', '2026-08-01', 'USD', 900, 900, 900, 'unpaid', 'membership_fee', 'fee', 'u', 'u', 't', 't')",
             {kTenant});
    }
    if (c.change == Change::membershipRenewed) exec("UPDATE members SET membership_expiry_date = '2026-08-10'");

    switch (c.source) {
        case Source::desk: circulation->sendOverdueReminders(kTenant, {"sms"}, {"loan-1"}, false); break;
        case Source::scheduled: notifications().queueScheduledLocalNotifications(kTenant); break;
        case Source::storeEvent: {
            const auto row = rows("SELECT * FROM circulation_transactions WHERE id = 'res-1'").at(0);
            notifications().queueLocalNotificationEvent(kTenant, c.event, row);
            break;
        }
    }
    const auto queued = queuedOf(c.event);
    ASSERT_EQ(queued.size(), 1u) << c.name;
    const std::string id = queued[0]["id"].get<std::string>();

    switch (c.change) {
        case Change::returned: returnLoan("loan-1"); break;
        case Change::renewed: renewLoan("loan-1"); break;
        case Change::busyThenReturned:
            busy = true;
            service->processPending(kTenant);
            ASSERT_EQ(delivery(id)["status"], "queued") << c.name;
            ASSERT_EQ(sent(), 1u);
            busy = false;
            // The change is seen by the retry's own check.
            returnLoan("loan-1", false);
            _clock->advance(std::chrono::seconds(60));
            break;
        case Change::renewedAfterListing: {
            ASSERT_EQ(notifications().getPendingNotificationDeliveriesData(kTenant).size(), 1u);
            renewLoan("loan-1", false);
            const auto claim = notifications().claimNotificationDeliveryForSending(id);
            EXPECT_TRUE(claim.claimed);
            EXPECT_TRUE(claim.cancelled) << c.name;
            break;
        }
        case Change::reservationCancelled:
            exec("UPDATE circulation_transactions SET status = 'cancelled', closed_at = 'x' WHERE id = 'res-1'");
            break;
        case Change::reservationCollected:
            exec("UPDATE circulation_transactions SET status = 'fulfilled', closed_at = 'x' WHERE id = 'res-1'");
            break;
        case Change::invoicePaid: exec("UPDATE account_invoices SET balance_minor = 0, status = 'paid'"); break;
        case Change::membershipRenewed: exec("UPDATE members SET membership_expiry_date = '2027-08-10'"); break;
    }
    service->processPending(kTenant);

    const auto row = delivery(id);
    EXPECT_EQ(row["status"], "cancelled") << c.name;
    EXPECT_EQ(row["failure_reason"], c.reason) << c.name;
    EXPECT_EQ(sent(), c.change == Change::busyThenReturned ? 1u : 0u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    , StillDueTableTest,
    ::testing::Values(
        StillDueCase{"desk_return", Source::desk, "overdue_reminder", Change::returned, kLoanReason},
        StillDueCase{"desk_renewal", Source::desk, "overdue_reminder", Change::renewed, kLoanReason},
        StillDueCase{"desk_503_then_return", Source::desk, "overdue_reminder", Change::busyThenReturned, kLoanReason},
        StillDueCase{"desk_renewal_after_listing", Source::desk, "overdue_reminder", Change::renewedAfterListing,
                     kLoanReason},
        StillDueCase{"scheduled_return", Source::scheduled, "overdue_reminder", Change::returned, kLoanReason},
        StillDueCase{"scheduled_503_then_return", Source::scheduled, "item_overdue", Change::busyThenReturned,
                     kLoanReason},
        StillDueCase{"scheduled_renewal_after_listing", Source::scheduled, "overdue_reminder",
                     Change::renewedAfterListing, kLoanReason},
        StillDueCase{"event_reservation_cancelled", Source::storeEvent, "reservation_available",
                     Change::reservationCancelled,
                     "The reservation was cancelled, collected or expired before this notice was sent."},
        StillDueCase{"event_reservation_collected", Source::storeEvent, "reservation_available",
                     Change::reservationCollected,
                     "The reservation was cancelled, collected or expired before this notice was sent."},
        StillDueCase{"scheduled_invoice_paid", Source::scheduled, "outstanding_balance_reminder", Change::invoicePaid,
                     "The charge was paid before this reminder was sent."},
        StillDueCase{"scheduled_membership_renewed", Source::scheduled, "membership_expired",
                     Change::membershipRenewed, "The membership was renewed before this reminder was sent."}),
    [](const ::testing::TestParamInfo<StillDueCase>& info) { return std::string(info.param.name); });

TEST_F(NotificationStillDueTest, ADeskGroupGoesOutForTheLoansStillOverdueAndNoneLeftCancelsIt) {
    enableRules({{"overdue_reminder", "sms"}});
    setTemplate("overdue_reminder", "sms", "Overdue: {item_title}.");
    addLoan("loan-1", "Dune");
    addLoan("loan-2", "Emma");
    addLoan("loan-3", "Faust");
    circulation->sendOverdueReminders(kTenant, {"sms"}, {"loan-1", "loan-2", "loan-3"}, false);
    const auto queued = queuedOf("overdue_reminder");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]["rendered_body"], "Overdue: Dune, Emma, Faust.");

    // One returned: the notice stays and names the other two, also in History.
    returnLoan("loan-2");
    const std::string id = queued[0]["id"].get<std::string>();
    EXPECT_EQ(delivery(id)["status"], "queued");
    service->processPending(kTenant);
    ASSERT_EQ(sent(), 1u);
    const std::string body = server.requests().back().body;
    EXPECT_NE(body.find("Faust"), std::string::npos) << body;
    EXPECT_EQ(body.find("Emma"), std::string::npos) << body;
    EXPECT_EQ(delivery(id)["status"], "sent");
    EXPECT_EQ(delivery(id)["rendered_body"], "Overdue: Dune, Faust.");

    // A second group whose loans all come back before sending is withdrawn.
    _clock->advance(std::chrono::seconds(1));
    addLoan("loan-4", "Gilgamesh");
    addLoan("loan-5", "Hamlet");
    circulation->sendOverdueReminders(kTenant, {"sms"}, {"loan-4", "loan-5"}, false);
    const auto waiting = rows("SELECT id FROM local_notification_deliveries WHERE status = 'queued'");
    ASSERT_EQ(waiting.size(), 1u);
    const std::string second = waiting[0]["id"].get<std::string>();
    returnLoan("loan-4");
    EXPECT_EQ(delivery(second)["status"], "queued");
    returnLoan("loan-5");
    EXPECT_EQ(delivery(second)["status"], "cancelled");
    EXPECT_EQ(delivery(second)["failure_reason"], kLoanReason);
}

// Dhaka is UTC+6: 23:59 there is 17:59 UTC.
TEST_F(NotificationStillDueTest, ADeskSendThenThePassIsOneReminderPerChannelAndTheNextDayAnother) {
    setOrganizationTimeZone("Asia/Dhaka");
    _clock->set(testing::utcAt(2026, 8, 20, 17, 50));
    enableRules({{"overdue_reminder", "sms"}, {"overdue_reminder", "email"}, {"item_overdue", "sms"}});
    addLoan("loan-1", "Dune");
    circulation->sendOverdueReminders(kTenant, {"sms", "email"}, {"loan-1"}, false);
    const auto count = [this](const std::string& event, const std::string& channel) {
        return value("SELECT COUNT(*) FROM local_notification_deliveries WHERE event_key = ? AND channel = ?",
                     {event, channel})
            .get<int>();
    };
    _clock->set(testing::utcAt(2026, 8, 20, 17, 59));
    notifications().queueScheduledLocalNotifications(kTenant);
    EXPECT_EQ(count("overdue_reminder", "sms"), 1);
    EXPECT_EQ(count("overdue_reminder", "email"), 1);
    EXPECT_EQ(count("item_overdue", "sms"), 1) << "the first overdue notice stays beside the day's reminder";

    // An explicit second send from the desk is the librarian's choice.
    circulation->sendOverdueReminders(kTenant, {"sms"}, {"loan-1"}, false);
    EXPECT_EQ(count("overdue_reminder", "sms"), 2);

    _clock->set(testing::utcAt(2026, 8, 20, 18, 1));
    notifications().queueScheduledLocalNotifications(kTenant);
    EXPECT_EQ(count("overdue_reminder", "sms"), 3);
    EXPECT_EQ(count("overdue_reminder", "email"), 2);
    EXPECT_EQ(count("item_overdue", "sms"), 1);
    notifications().queueScheduledLocalNotifications(kTenant);
    EXPECT_EQ(count("overdue_reminder", "sms"), 3);
}

TEST_F(NotificationStillDueTest, TheWithdrawalAndTheChecksReadTheLinkIndex) {
    const auto plan = [this](const std::string& sql) {
        std::string text;
        for (const auto& row : rows("EXPLAIN QUERY PLAN " + sql)) text += row["detail"].get<std::string>() + "\n";
        return text;
    };
    const std::string links =
        plan("SELECT delivery_id FROM local_notification_delivery_links WHERE tenant_id = 'a' AND source_kind = 'loan' "
             "AND source_id = 'b'");
    EXPECT_NE(links.find("COVERING INDEX local_notification_delivery_link_source"), std::string::npos) << links;
    const std::string daily = plan(
        "SELECT 1 FROM local_notification_delivery_links link JOIN local_notification_deliveries delivery "
        "ON delivery.id = link.delivery_id WHERE link.tenant_id = 'a' AND link.source_kind = 'loan' "
        "AND link.source_id = 'b' AND delivery.event_key = 'c' AND delivery.channel = 'sms' "
        "AND delivery.created_at >= 'd' LIMIT 1");
    EXPECT_NE(daily.find("local_notification_delivery_link_source"), std::string::npos) << daily;
    EXPECT_EQ(daily.find("SCAN"), std::string::npos) << daily;
    const std::string check = plan(
        "SELECT source_id FROM local_notification_delivery_links WHERE delivery_id = 'a' AND source_kind = 'loan' "
        "ORDER BY position");
    EXPECT_NE(check.find("PRIMARY KEY"), std::string::npos) << check;
    EXPECT_EQ(check.find("SCAN"), std::string::npos) << check;
    // The pass's candidates come from the index alone, without a table read.
    const std::string candidates = plan(
        "SELECT id, due_at FROM circulation_transactions INDEXED BY idx_circulation_scheduled_loan_candidates "
        "WHERE tenant_id = 'a' AND closed_at IS NULL AND lower(transaction_type) IN ('issue', 'renewal', "
        "'reading_room_issue') AND lower(IFNULL(status, '')) NOT IN ('returned', 'historical') "
        "AND member_id IS NOT NULL AND due_at IS NOT NULL AND due_at < 'b' AND (due_at, id) > ('c', 'd') "
        "ORDER BY due_at, id LIMIT 2000");
    EXPECT_NE(candidates.find("COVERING INDEX idx_circulation_scheduled_loan_candidates"), std::string::npos)
        << candidates;
    EXPECT_EQ(candidates.find("TEMP B-TREE"), std::string::npos) << candidates;
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
