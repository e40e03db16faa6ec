#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/accounts_module.h"
#include "core/database/sqlite/modules/dashboard_module.h"
#include "core/database/sqlite/modules/reporting/report_runner_fixture.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

// A ledger read by the accounts desk, the dashboard and every accounts report, on a store
// without statistics: fees and fines paid in January and February, one payment reversed, a
// donation and an expense in each library, the expense cancelled.
class LedgerIndexesTest : public ReportRunnerTest {
protected:
    LedgerIndexesTest() {
        exec("UPDATE library_info SET currency_code = 'BDT'");
        store().setCurrentActorContext(true, {}, std::string(kOwner), std::nullopt, std::string(kTenant));
        exec("DROP TABLE IF EXISTS sqlite_stat1");
        exec("DROP TABLE IF EXISTS sqlite_stat4");
    }
    AccountsModule& accounts() { return store().accounts(); }

    // The ledger's writes, and a librarian's reads of it: the desk's summary and its pages over
    // whole months, days inside a month and both, by library and for the organization, with a
    // search; the dashboard by day and by month; every accounts report over all dates and over a
    // few days.
    std::vector<std::string> ledgerWork() {
        const StatementTrace recorded(store());
        for (const auto& [library, date] : std::vector<std::pair<std::string, std::string>>{
                 {"lib-main", "2026-01-10"}, {"lib-main", "2026-01-28"}, {"lib-branch", "2026-01-31"}}) {
            const std::string invoice = accounts().createAccountRecord(
                kTenant, "invoice",
                {{"library_id", library}, {"currency_code", "BDT"}, {"party_name", "Rahim"}, {"invoice_date", date},
                 {"description", "Overdue fine"},
                 {"items", Json::array({{{"description", "Fine"}, {"category_name", "Overdue fine"},
                                         {"unit_amount_minor", 700}}})}})["item"]["id"];
            const Json paid = accounts().createAccountPayment(
                kTenant, invoice, {{"amount_minor", 700}, {"payment_date", date}, {"method", "cash"}});
            if (library == "lib-branch") {
                accounts().reverseAccountPayment(kTenant, paid["item"]["id"].get<std::string>(), "Paid twice");
            }
            accounts().createAccountRecord(kTenant, "donation",
                                           {{"library_id", library}, {"currency_code", "BDT"}, {"transaction_date", date},
                                            {"party_name", "Donor"}, {"description", "Gift"}, {"amount_minor", 300},
                                            {"method", "cash"}, {"category_name", "Gifts"}});
            const Json expense = accounts().createAccountRecord(
                kTenant, "expense",
                {{"library_id", library}, {"currency_code", "BDT"}, {"transaction_date", date}, {"party_name", "Shop"},
                 {"description", "Paper"}, {"amount_minor", 90}, {"method", "cash"}});
            accounts().cancelAccountRecord(kTenant, "expense", expense["item"]["id"].get<std::string>(), std::nullopt);
        }
        const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> periods = {
            {std::nullopt, std::nullopt},
            {std::string("2026-01-09"), std::string("2026-01-28")},
            {std::string("2025-12-15"), std::string("2026-02-03")},
            {std::string("2026-01-01"), std::string("2026-01-31")}};
        for (const std::optional<std::string> library : {std::optional<std::string>(), std::optional<std::string>("lib-main")}) {
            for (const auto& [from, to] : periods) {
                accounts().getAccountsSummary(kTenant, from, to, library);
                for (const char* search : {"", "Gift"}) {
                    LedgerListQuery query;
                    query.libraryId = library;
                    query.dateFrom = from;
                    query.dateTo = to;
                    query.search = search;
                    query.offset = 1;
                    const long long total = accounts().listAccountTransactions(kTenant, query)["total"].get<long long>();
                    if (*search == '\0') listed.push_back({library.value_or(""), from.value_or(""), to.value_or("9999"), total});
                }
            }
        }
        for (const char* period : {"daily", "monthly"}) {
            store().dashboard().getDashboardOverviewData(std::string(kTenant), "lib-main", period);
        }
        for (const auto& definition : reporting().getLocalReportDefinitions(kTenant, kOwner, "accounts")) {
            const std::string key = definition["key"];
            run("accounts", {{"report_key", key}, {"date_preset", "all"}});
            run("accounts", {{"report_key", key}, {"date_preset", "custom"}, {"date_from", "2026-01-09"},
                             {"date_to", "2026-01-28"}, {"library_ids", Json::array({"lib-main"})}});
        }
        std::vector<std::string> statements = recorded.statements();
        for (const auto& trigger : rows("SELECT sql FROM sqlite_master WHERE type = 'trigger'")) {
            for (const auto& statement : triggerStatements(trigger["sql"].get<std::string>())) statements.push_back(statement);
        }
        keepStatementsNaming(statements, {"account_transactions"});
        return statements;
    }

    // The desk's count of each period without a search: library (empty for all), first and last day.
    struct Listed {
        std::string library, from, to;
        long long total;
    };
    std::vector<Listed> listed;
};

// The ledger's (organization, library, date) index is where the newest-first listing index
// (organization, library, date, time, id) begins, and each ledger row written paid for an entry
// in both: with it put back every plan of the ledger's work is the same but for naming it where
// the listing index serves now (the desk's count of a period's edge days, the dashboard's day
// sums), or where a read without a period searches by organization and library alone; and the
// desk still counts each period's rows rightly.
TEST_F(LedgerIndexesTest, TheLedgerDateIndexTheListingIndexRepeatsServesNoPlanOfItsOwn) {
    const std::string former = "idx_account_transactions_desk_count";
    const std::string listing = "account_transaction_scope_date";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = ?", {former}), 0);
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?", {listing}), 1);
    const auto statements = ledgerWork();
    EXPECT_GT(statements.size(), 40U);
    // Whole months from the kept totals and the edge days from the ledger add up to the period's rows.
    ASSERT_EQ(listed.size(), 8U);
    for (const auto& period : listed) {
        EXPECT_EQ(period.total, scalar("SELECT COUNT(*) FROM account_transactions WHERE tenant_id = ? AND (? = '' OR library_id = ?) "
                                       "AND transaction_date BETWEEN ? AND ?",
                                       {kTenant, period.library, period.library, period.from, period.to}))
            << period.library << " " << period.from << ".." << period.to;
    }
    EXPECT_EQ(listed.front().total, 10) << "three fees, three donations, three cancelled expenses and one refund";
    const auto now = statementPlans(store(), statements, true);
    exec("CREATE INDEX " + former + " ON account_transactions (tenant_id, library_id, transaction_date)");
    // Searched on the organization, or the organization and library, alone, any index beginning
    // with them reads the same rows: the engine takes the desk's sums index there now.
    const auto alike = [](const std::string& plan) {
        static const std::regex prefixOnly(
            R"(INDEX (idx_account_transactions_desk_sums|account_transaction_scope_date) \((tenant_id=\?(?: AND library_id=\?)?)\))");
        return std::regex_replace(plan, prefixOnly, "INDEX (by organization and library) ($2)");
    };
    int named = 0;
    for (const auto& change : plansChangedBesidesNaming(store(), statements, now, former, listing, named, alike)) {
        ADD_FAILURE() << change;
    }
    EXPECT_GT(named, 0);
    // The reads bounded by a period do take the listing index.
    int byPeriod = 0;
    for (const auto& [sql, plan] : now) {
        if (plan.find("INDEX " + listing + " (tenant_id=? AND library_id=? AND transaction_date>") != std::string::npos) ++byPeriod;
    }
    EXPECT_GT(byPeriod, 0);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
