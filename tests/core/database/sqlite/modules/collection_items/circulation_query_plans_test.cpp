// The engine's own plans for what the desk runs: the summary, the reminder pass and the return,
// renewal and issue paths read through indexes, never a whole table of loans, copies or invoices.
#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/query_plan_check.h"
#include "support/fake_clock.h"

namespace shelvora::testing {
namespace {

const std::set<std::string> kLargeTables = {"copies", "circulation_transactions", "account_invoices", "members",
                                            "library_catalogs"};

// Built before the store, which reads it from its first statement. 2026-12-15 10:00 UTC.
struct QueryPlansClock {
    std::shared_ptr<FakeClock> _clock = std::make_shared<FakeClock>(std::chrono::system_clock::time_point{
        std::chrono::sys_days{std::chrono::year{2026} / 12 / 15} + std::chrono::hours(10)});
};

class CirculationQueryPlansTest : protected QueryPlansClock, public CirculationStoreTest {
protected:
    CirculationQueryPlansTest() : CirculationStoreTest(_clock) {
        addLibrary(kLibrary, kTenant, "Main", "2026-01-01T00:00:00.000Z", 1);
        // One title per copy: a member holds one copy of a title at a time.
        for (int i = 1; i <= 5; ++i) {
            addTitle("rec-" + std::to_string(i), "h-" + std::to_string(i));
            addCopy("c-" + std::to_string(i), "h-" + std::to_string(i));
        }
        addMember("m-1", {.libraries = {kLibrary}});
        addMember("m-2", {.libraries = {kLibrary}});
        signInAdministrator(std::string(kTenant));
    }

    std::vector<std::string> scansOf(const std::function<void()>& path) {
        std::vector<std::string> statements;
        {
            const StatementTrace recorded(store());
            path();
            statements = recorded.statements();
        }
        EXPECT_FALSE(statements.empty());
        return wholeTableScans(store(), statements, kLargeTables);
    }

    static std::string listed(const std::vector<std::string>& scans) {
        std::string text;
        for (const auto& scan : scans) text += scan + "\n";
        return text;
    }
};

TEST_F(CirculationQueryPlansTest, TheDeskSummaryReadsNoWholeTable) {
    issue("c-1", "m-1");
    reserve("c-5", "m-2");
    // The first call makes what the summary keeps; the desk reloads it after every write.
    circulation().getCirculationManagerSummary(kTenant, kLibrary);
    const auto scans = scansOf([&] { circulation().getCirculationManagerSummary(kTenant, kLibrary); });
    EXPECT_TRUE(scans.empty()) << listed(scans);
}

// The check itself sees a whole-table read, also under an alias.
TEST_F(CirculationQueryPlansTest, TheCheckSeesWholeTableReads) {
    const auto scans = wholeTableScans(store(),
                                       {"SELECT COUNT(*) FROM copies WHERE lower(status) = 'lost'",
                                        "SELECT m.id FROM members AS m WHERE m.full_name LIKE '%a%'"},
                                       kLargeTables);
    EXPECT_EQ(scans.size(), 2u) << listed(scans);
}

TEST_F(CirculationQueryPlansTest, IssueRenewalAndReturnReadNoWholeTable) {
    const Json renewed = issue("c-1", "m-1");
    const Json returned = issue("c-2", "m-1");
    const Json resolved = issue("c-3", "m-2");
    _clock->advance(std::chrono::hours(1));
    const auto scans = scansOf([&] {
        issue("c-4", "m-2");
        circulation().renewCollectionCopy(kTenant, renewed["id"].get<std::string>(), std::nullopt, Json::object());
        giveBack(returned);
        circulation().resolveCollectionReturn(kTenant, Json{{"transactionId", resolved["id"]},
                                                            {"condition", "ok"},
                                                            {"action", "return"},
                                                            {"idempotencyKey", "k-1"}});
    });
    EXPECT_TRUE(scans.empty()) << listed(scans);
}

// The first pass of a day reads every record its rules cover, a later one what was written since;
// both through indexes.
TEST_F(CirculationQueryPlansTest, TheReminderPassReadsNoWholeTable) {
    auto& notifications = store().notifications();
    std::vector<NotificationRulePayload> rules;
    for (const char* event : {"item_overdue", "due_date_reminder", "overdue_reminder", "reservation_expired",
                              "membership_expiring", "membership_expired", "fine_reminder",
                              "outstanding_balance_reminder"}) {
        rules.push_back({event, "sms", true, std::string(kTenant) + ":" + event + ":sms"});
    }
    notifications.saveNotificationRulesData(kTenant, rules, std::nullopt);
    issue("c-1", "m-1");
    _clock->advance(std::chrono::hours(24 * 30));

    auto scans = scansOf([&] { notifications.queueScheduledLocalNotifications(kTenant); });
    EXPECT_TRUE(scans.empty()) << "first pass of the day\n" << listed(scans);
    _clock->advance(std::chrono::minutes(10));
    scans = scansOf([&] { notifications.queueScheduledLocalNotifications(kTenant); });
    EXPECT_TRUE(scans.empty()) << "later pass\n" << listed(scans);
}

// The engine's choice of index at the size of a real library: 220k loans (20k open), 1M copies,
// 200k members, 50k holdings and 50k invoices.
const std::vector<TableScale>& libraryScale() {
    static const std::vector<TableScale> scales = {
        {"circulation_transactions",
         220000,
         {{"tenant_id", 220000}, {"library_id", 220000}, {"status", 180000}, {"transaction_type", 200000},
          {"closed_at", 110000}, {"library_catalog_id", 11}, {"member_id", 2}, {"created_by", 220000},
          {"updated_by", 220000}},
         {{"idx_circulation_open_loans_due", 0.1},
          {"idx_circulation_open_loans_opened", 0.1},
          {"idx_circulation_scheduled_loans_due", 0.1},
          {"idx_circulation_scheduled_loans_opened", 0.1}}},
        {"copies", 1000000, {{"tenant_id", 1000000}, {"library_id", 1000000}, {"status", 500000}, {"library_catalog_id", 20}}},
        {"members", 200000, {{"tenant_id", 200000}, {"status", 200000}, {"member_type_id", 100000}}},
        {"library_catalogs", 50000, {{"tenant_id", 50000}, {"library_id", 50000}, {"material_type_key", 25000}}},
        {"account_invoices",
         50000,
         {{"tenant_id", 50000}, {"library_id", 50000}, {"status", 25000}, {"currency_code", 50000},
          {"source_type", 25000}, {"member_id", 2}}},
    };
    return scales;
}

// At library scale every statement of the summary, the desk's writes and the reminder pass reads
// through an index that narrows past the organization: a search by organization and library alone
// (with a due date before now, say) walks the library's whole history.
TEST_F(CirculationQueryPlansTest, AtLibraryScaleTheDeskReadsNarrowerThanTheLibrary) {
    auto& notifications = store().notifications();
    std::vector<NotificationRulePayload> rules;
    for (const char* event : {"item_overdue", "due_date_reminder", "overdue_reminder", "reservation_expired"}) {
        rules.push_back({event, "sms", true, std::string(kTenant) + ":" + event + ":sms"});
    }
    notifications.saveNotificationRulesData(kTenant, rules, std::nullopt);
    const Json renewed = issue("c-1", "m-1");
    const Json returned = issue("c-2", "m-1");
    reserve("c-5", "m-2");
    circulation().getCirculationManagerSummary(kTenant, kLibrary);
    planAsAtScale(store(), libraryScale());
    _clock->advance(std::chrono::hours(1));

    std::vector<std::string> statements;
    {
        const StatementTrace recorded(store());
        circulation().getCirculationManagerSummary(kTenant, kLibrary);
        issue("c-3", "m-2");
        circulation().renewCollectionCopy(kTenant, renewed["id"].get<std::string>(), std::nullopt, Json::object());
        giveBack(returned);
        notifications.queueScheduledLocalNotifications(kTenant);
        _clock->advance(std::chrono::minutes(10));
        notifications.queueScheduledLocalNotifications(kTenant);
        statements = recorded.statements();
    }
    const auto scans = wholeTableScans(store(), statements, kLargeTables);
    EXPECT_TRUE(scans.empty()) << listed(scans);
    const auto wide = wholeOrganizationReads(store(), statements, kLargeTables);
    EXPECT_TRUE(wide.empty()) << listed(wide);
}

// The summary's counts of open, due and overdue loans read the open loans' index alone, at
// library scale too: a loan row read per open loan held the store for tens of milliseconds.
TEST_F(CirculationQueryPlansTest, TheSummarysLoanCountsReadTheOpenLoansIndexAlone) {
    issue("c-1", "m-1");
    circulation().getCirculationManagerSummary(kTenant, kLibrary);
    planAsAtScale(store(), libraryScale());
    std::vector<std::string> statements;
    {
        const StatementTrace recorded(store());
        circulation().getCirculationManagerSummary(kTenant, kLibrary);
        statements = recorded.statements();
    }
    int counted = 0;
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto& sql : statements) {
            if (sql.find("COUNT(*)") == std::string::npos || sql.find("FROM circulation_transactions") == std::string::npos ||
                sql.find(collection::kIndexedOpenLoan) == std::string::npos) {
                continue;
            }
            ++counted;
            std::string error;
            const auto steps = planSteps(db, sql, error);
            ASSERT_EQ(steps.size(), 1u) << sql << " " << error;
            // Reference loans, a few of the open ones, have an index of their own.
            const bool reference = sql.find(collection::kIndexedReferenceLoan) != std::string::npos;
            EXPECT_NE(steps[0].find(reference ? "INDEX idx_circulation_open_reference_loans"
                                              : "COVERING INDEX idx_circulation_open_loans_status"),
                      std::string::npos)
                << sql << "\n" << steps[0];
        }
    });
    // Open loans, due today, overdue and reference loans.
    EXPECT_EQ(counted, 4);
}

// A return weighs the member's security deposit: the adjustments read are the organization's few
// deposit adjustments, never the library's whole posted ledger, on a store without statistics.
TEST_F(CirculationQueryPlansTest, AReturnReadsTheDepositAdjustmentsBySourceNotTheLibrarysLedger) {
    const Json loan = issue("c-1", "m-1");
    _clock->advance(std::chrono::hours(1));
    std::vector<std::string> statements;
    {
        const StatementTrace recorded(store());
        circulation().resolveCollectionReturn(
            kTenant, Json{{"transactionId", loan["id"]}, {"condition", "ok"}, {"action", "return"}, {"idempotencyKey", "k-1"}});
        statements = recorded.statements();
    }
    int weighed = 0;
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto& sql : statements) {
            if (sql.find("FROM account_transactions") == std::string::npos ||
                sql.find("security_deposit_adjustment") == std::string::npos) {
                continue;
            }
            ++weighed;
            std::string error;
            const auto steps = planSteps(db, sql, error);
            ASSERT_EQ(steps.size(), 1u) << sql << " " << error;
            EXPECT_NE(steps[0].find("INDEX account_transaction_scope_source"), std::string::npos) << sql << "\n" << steps[0];
        }
    });
    EXPECT_EQ(weighed, 1);
}

// The check itself sees a search by the organization alone, also through a partial index of the
// live rows (which holds nearly every copy), and takes a matched column or a partial index named
// as holding few rows as narrower.
TEST_F(CirculationQueryPlansTest, TheCheckSeesReadsOfTheWholeLibrary) {
    exec("DROP TABLE IF EXISTS sqlite_stat1");
    const auto live = wholeOrganizationReads(
        store(), {"SELECT COUNT(*) FROM copies WHERE tenant_id = 'org-1' AND deleted_at IS NULL AND accession_number = 'A-1'"},
        kLargeTables);
    ASSERT_EQ(live.size(), 1u) << listed(live);
    EXPECT_NE(live[0].find("INDEX idx_copies_library_live_accession (tenant_id=?)"), std::string::npos) << live[0];

    planAsAtScale(store(), libraryScale());
    const auto wide = wholeOrganizationReads(
        store(),
        {"SELECT id FROM circulation_transactions WHERE tenant_id = 'org-1' AND library_id = 'L1' AND due_at < 'x'",
         "SELECT id FROM circulation_transactions WHERE tenant_id = 'org-1' AND library_id = 'L1' "
         "AND library_catalog_id = 'h-1' AND closed_at IS NULL",
         std::string("SELECT COUNT(*) FROM circulation_transactions WHERE tenant_id = 'org-1' AND library_id = 'L1' AND ") +
             collection::kIndexedOpenLoan},
        kLargeTables);
    ASSERT_EQ(wide.size(), 1u) << listed(wide);
    EXPECT_NE(wide[0].find("due_at < 'x'"), std::string::npos) << wide[0];
    // Each index taken as holding few rows is a partial one of the store.
    for (const auto& [index, reason] : boundedPartialIndexes()) {
        EXPECT_EQ(countWhere("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ? AND "
                             "lower(sql) LIKE '% where %'",
                             {index}),
                  1)
            << index << ": " << reason;
    }
}

}  // namespace
}  // namespace shelvora::testing
