#include <gtest/gtest.h>

#include "core/utils/clock.h"
#include "core//database/sqlite/modules/accounts/accounts_store_fixture.h"
#include "core/database/sqlite/sqlite_migration_registry.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using LedgerQueriesTest = AccountsStoreTest;

TEST_F(LedgerQueriesTest, AnEmptyLedgerSumsToZeroInRupees) {
    const Json summary = accounts().getAccountsSummary(kOrg, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(summary.dump(),
              R"({"totalIncomeMinor":0,"totalExpenseMinor":0,"netBalanceMinor":0,"amountDueMinor":0,)"
              R"("incomeBreakdown":[],"expenseBreakdown":[],"recentTransactions":[],"currencyCode":"INR"})");
}

TEST_F(LedgerQueriesTest, TheSummaryCountsPostedMovementsOfThePeriod) {
    // Nine income categories: the breakdown keeps the eight largest.
    for (int i = 1; i <= 9; ++i) {
        accounts().createAccountRecord(kOrg, "donation",
                                       {{"library_id", "lib-1"}, {"currency_code", "usd"}, {"transaction_date", "2026-01-10"},
                                        {"party_name", "Donor"}, {"description", "Gift"}, {"amount_minor", i * 100},
                                        {"method", "cash"}, {"category_name", "C" + std::to_string(i)}});
    }
    const Json noCategory = accounts().createAccountRecord(
        kOrg, "donation",
        {{"library_id", "lib-1"}, {"currency_code", "usd"}, {"transaction_date", "2026-01-11"}, {"party_name", "D"},
         {"description", "Gift"}, {"amount_minor", 50}, {"method", "cash"}});
    const Json expense = accounts().createAccountRecord(
        kOrg, "expense",
        {{"library_id", "lib-1"}, {"currency_code", "usd"}, {"transaction_date", "2026-01-12"}, {"party_name", "Shop"},
         {"description", "Paper"}, {"amount_minor", 70}, {"method", "cash"}});
    accounts().cancelAccountRecord(kOrg, "expense", expense["item"]["id"].get<std::string>(), std::nullopt);
    const std::string invoice = invoiceOf(1000)["item"]["id"];  // dated 2026-01-05
    const std::string payment = pay(invoice, 400)["item"]["id"];
    accounts().reverseAccountPayment(kOrg, payment, "Refund");  // dated 2026-01-01, the clock's day
    exec("INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, amount_minor, "
         "currency_code, transaction_date, source_type, source_id, description, responsible_by, occurred_at, created_at, "
         "updated_at) VALUES ('adj', 'org-1', 'lib-1', 'fine_waiver', 'adjustment', 999, 'USD', '2026-01-20', 'loan', 'l', "
         "'Waiver', 'x', 'z', 'z', 'z')");

    const Json all = accounts().getAccountsSummary(kOrg, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(all["totalIncomeMinor"], 4500 + 50 + 400) << "the reversed payment's income stays booked";
    EXPECT_EQ(all["totalExpenseMinor"], 400);
    EXPECT_EQ(all["netBalanceMinor"], 4550);
    EXPECT_EQ(all["amountDueMinor"], 1000);
    ASSERT_EQ(all["incomeBreakdown"].size(), 8u);
    EXPECT_EQ(all["incomeBreakdown"][0], (Json{{"label", "C9"}, {"amount_minor", 900}}));
    EXPECT_EQ(all["expenseBreakdown"], Json::array({{{"label", "payment_reversal"}, {"amount_minor", 400}}}));
    EXPECT_EQ(all["recentTransactions"][0]["transaction_type"], "fine_waiver");
    EXPECT_EQ(all["currencyCode"], "USD");

    const Json week = accounts().getAccountsSummary(kOrg, std::string("2026-01-05"), std::string("2026-01-11"), std::nullopt);
    EXPECT_EQ(week["totalIncomeMinor"], 4950) << "both bounds inclusive";
    EXPECT_EQ(week["totalExpenseMinor"], 0);
    EXPECT_EQ(week["amountDueMinor"], 1000);
    const Json later = accounts().getAccountsSummary(kOrg, std::string("2026-01-06"), std::nullopt, std::nullopt);
    EXPECT_EQ(later["amountDueMinor"], 0) << "the amount due filters invoices by their date";
    accounts().createAccountRecord(kOrg, "donation",
                                   {{"library_id", "lib-1"}, {"currency_code", "usd"}, {"transaction_date", "2026-01-11"},
                                    {"party_name", "D"}, {"description", "Gift"}, {"amount_minor", 5000}, {"method", "cash"}});
    const Json groups = accounts().getAccountsSummary(kOrg, {}, {}, {})["incomeBreakdown"];
    EXPECT_EQ(groups[0], (Json{{"label", "donation"}, {"amount_minor", 5050}}))
        << "uncategorised donations are listed by their type: " << groups.dump();

    LedgerListQuery query;
    query.search = "Waiver";
    EXPECT_EQ(accounts().listAccountTransactions(kOrg, query)["total"], 1);
    query.search = "fine_waiver";
    EXPECT_EQ(accounts().listAccountTransactions(kOrg, query)["total"], 0) << "the type is not searched";
    query.search.clear();
    EXPECT_EQ(accounts().listAccountTransactions(kOrg, query)["total"], 15) << "every status is listed";
}

TEST_F(LedgerQueriesTest, AReversalCountsOnceAndTheNetFallsByTheRefund) {
    const std::string invoice = invoiceOf(10000)["item"]["id"];
    const std::string refunded = pay(invoice, 6000)["item"]["id"];
    pay(invoice, 4000);
    accounts().reverseAccountPayment(kOrg, refunded, "Overpaid");

    const Json summary = accounts().getAccountsSummary(kOrg, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(summary["totalIncomeMinor"], 10000);
    EXPECT_EQ(summary["totalExpenseMinor"], 6000);
    EXPECT_EQ(summary["netBalanceMinor"], 4000);
    EXPECT_EQ(summary["amountDueMinor"], 6000);
    EXPECT_EQ(accounts().getAccountRecord(kOrg, "invoice", invoice)["item"]["balance_minor"], 6000);
    // Each figure is the plain sum of the posted rows the list shows.
    const auto posted = [&](const char* direction) {
        return countOf("SELECT COALESCE(SUM(amount_minor), 0) FROM account_transactions "
                       "WHERE status = 'posted' AND direction = ?",
                       {std::string(direction)});
    };
    EXPECT_EQ(summary["totalIncomeMinor"], posted("income"));
    EXPECT_EQ(summary["totalExpenseMinor"], posted("expense"));
    EXPECT_EQ(accounts().listAccountTransactions(kOrg, {})["total"], 3);
}

// The whole-ledger desk reads kept totals: after every kind of ledger write they equal a fresh
// grouping of the ledger, and the figures equal those of a period holding every row (which read
// the ledger itself).
TEST_F(LedgerQueriesTest, TheKeptLedgerTotalsFollowEveryWrite) {
    const auto record = [&](const char* type, long long amount, const char* category, const char* library) {
        Json payload = {{"library_id", library},   {"currency_code", "usd"}, {"transaction_date", "2026-01-10"},
                        {"party_name", "Party"},   {"description", "Entry"}, {"amount_minor", amount},
                        {"method", "cash"}};
        if (category) payload["category_name"] = category;
        return accounts().createAccountRecord(kOrg, type, payload)["item"]["id"].get<std::string>();
    };
    record("donation", 300, "Gifts", "lib-1");
    record("donation", 200, nullptr, "lib-1");
    record("donation", 700, "Gifts", "lib-2");
    const std::string cancelled = record("expense", 90, "Paper", "lib-1");
    accounts().cancelAccountRecord(kOrg, "expense", cancelled, std::nullopt);
    const std::string invoice = invoiceOf(1000)["item"]["id"];
    accounts().reverseAccountPayment(kOrg, pay(invoice, 400)["item"]["id"].get<std::string>(), "Refund");
    exec("INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, amount_minor, "
         "currency_code, transaction_date, source_type, source_id, description, responsible_by, occurred_at, created_at, "
         "updated_at) VALUES ('raw', 'org-1', 'lib-1', 'fine_waiver', 'expense', 55, 'USD', '2026-01-20', 'loan', 'l', "
         "'Waiver', 'x', 'z', 'z', 'z')");
    exec("UPDATE account_transactions SET amount_minor = 65, category_name_snapshot = 'Waivers' WHERE id = 'raw'");
    exec("INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, amount_minor, "
         "currency_code, transaction_date, source_type, source_id, description, responsible_by, occurred_at, created_at, "
         "updated_at) VALUES ('gone', 'org-1', 'lib-2', 'payment', 'income', 40, 'USD', '2026-01-21', 'loan', 'l', "
         "'Gone', 'x', 'z', 'z', 'z')");
    exec("DELETE FROM account_transactions WHERE id = 'gone'");

    const auto kept = rows(
        "SELECT tenant_id, library_id, status, direction, category_name_snapshot, transaction_type, month, amount_minor, "
        "row_count FROM account_ledger_totals WHERE row_count <> 0 ORDER BY 1, 2, 3, 4, 5, 6, 7");
    const auto fresh = rows(
        "SELECT tenant_id, library_id, status, direction, COALESCE(category_name_snapshot, '') AS category_name_snapshot, "
        "transaction_type, substr(transaction_date, 1, 7) AS month, SUM(amount_minor) AS amount_minor, COUNT(*) AS row_count "
        "FROM account_transactions GROUP BY 1, 2, 3, 4, 5, 6, 7 ORDER BY 1, 2, 3, 4, 5, 6, 7");
    EXPECT_EQ(std::vector<Json>(kept.begin(), kept.end()), std::vector<Json>(fresh.begin(), fresh.end()));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM account_ledger_totals WHERE row_count = 0"), 0) << "empty groups go";

    for (const std::optional<std::string> library : {std::optional<std::string>(), std::optional<std::string>("lib-1")}) {
        Json whole = accounts().getAccountsSummary(kOrg, std::nullopt, std::nullopt, library);
        Json period = accounts().getAccountsSummary(kOrg, std::string("2000-01-01"), std::string("2100-12-31"), library);
        EXPECT_EQ(whole, period) << library.value_or("every library");
        LedgerListQuery wholeList;
        wholeList.libraryId = library;
        LedgerListQuery periodList = wholeList;
        periodList.dateFrom = "2000-01-01";
        EXPECT_EQ(accounts().listAccountTransactions(kOrg, wholeList)["total"],
                  accounts().listAccountTransactions(kOrg, periodList)["total"]);
    }
}

// A period's figures are those of its rows, wherever it starts and ends: whole months come from the
// kept totals, the days at the edges from the ledger.
TEST_F(LedgerQueriesTest, PeriodsOfPartMonthsSumAndCountTheirOwnRows) {
    int n = 0;
    for (const char* date : {"2025-12-31", "2026-01-01", "2026-01-14", "2026-01-15", "2026-01-31", "2026-02-01",
                             "2026-02-28", "2026-03-01", "2026-03-10", "2026-03-11", "2026-03-31"}) {
        ++n;
        exec("INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, amount_minor, "
             "currency_code, transaction_date, source_type, source_id, description, responsible_by, occurred_at, "
             "created_at, updated_at) VALUES (?, 'org-1', 'lib-1', 'payment', 'income', ?, 'USD', ?, 'loan', 'l', "
             "'Entry', 'x', 'z', 'z', 'z')",
             {"t" + std::to_string(n), static_cast<long long>(1LL << n), std::string(date)});
    }
    using Bound = std::optional<std::string>;
    struct Case {
        Bound from;
        Bound to;
    };
    for (const Case& c : {Case{"2026-01-15", "2026-03-10"}, Case{"2026-01-01", "2026-01-31"}, Case{"2026-02-01", {}},
                          Case{{}, "2026-02-28"}, Case{"2026-01-20", "2026-01-25"}, Case{"2026-01-31", "2026-02-01"},
                          Case{{}, "2026-03-10"}, Case{"2026-01-02", {}}, Case{"2026-03-31", "2026-03-31"}}) {
        const std::string label = c.from.value_or("...") + " to " + c.to.value_or("...");
        std::string where = "status = 'posted'";
        sqlite::Params params;
        if (c.from) where += " AND transaction_date >= ?", params.emplace_back(*c.from);
        if (c.to) where += " AND transaction_date <= ?", params.emplace_back(*c.to);
        const Json summary = accounts().getAccountsSummary(kOrg, c.from, c.to, std::string("lib-1"));
        EXPECT_EQ(summary["totalIncomeMinor"],
                  countOf("SELECT COALESCE(SUM(amount_minor), 0) FROM account_transactions WHERE " + where, params))
            << label;
        LedgerListQuery query;
        query.libraryId = "lib-1";
        query.dateFrom = c.from;
        query.dateTo = c.to;
        EXPECT_EQ(accounts().listAccountTransactions(kOrg, query)["total"],
                  countOf("SELECT COUNT(*) FROM account_transactions WHERE " + where, params))
            << label;
    }
}

// A ledger written before the totals were kept gets them, once, when its store is upgraded.
TEST_F(LedgerQueriesTest, AnUpgradedStoreTotalsTheLedgerItAlreadyHolds) {
    invoiceOf(1000);
    const std::string invoice = invoiceOf(500)["item"]["id"];
    pay(invoice, 200);
    const Json before = accounts().getAccountsSummary(kOrg, std::nullopt, std::nullopt, std::nullopt);
    exec("DROP TRIGGER account_ledger_totals_insert");
    exec("DROP TRIGGER account_ledger_totals_delete");
    exec("DROP TRIGGER account_ledger_totals_update");
    exec("DROP TABLE account_ledger_totals");

    std::shared_ptr<const Migration> totals;
    for (const auto& migration : SqliteMigrationRegistry::all()) {
        if (migration->id() == "2026_12_19_000220_account_ledger_totals") totals = migration;
    }
    ASSERT_NE(totals, nullptr);
    store().executeTransaction([&](sqlite::Connection& db) { totals->up(db, systemClockInstance()); });
    EXPECT_EQ(accounts().getAccountsSummary(kOrg, std::nullopt, std::nullopt, std::nullopt), before);
    EXPECT_EQ(accounts().listAccountTransactions(kOrg, {})["total"], countOf("SELECT COUNT(*) FROM account_transactions"));
    pay(invoice, 100);  // and keeps them from then on
    EXPECT_EQ(accounts().getAccountsSummary(kOrg, std::nullopt, std::nullopt, std::nullopt)["totalIncomeMinor"], 300);
}

TEST_F(LedgerQueriesTest, DateFiltersTakeOnlyRealCalendarDates) {
    invoiceOf(1000);
    const std::vector<std::string> bad = {"'", "2026-02-30", "2026-1-05", "20260105", "2026-01-05x",
                                          "2026-01-05T00:00:00Z", "0000-01-01", "2026-13-01", "２０２６-01-05"};
    for (const auto& value : bad) {
        const std::optional<std::string> date = value;
        LedgerListQuery from;
        from.dateFrom = date;
        LedgerListQuery to;
        to.dateTo = date;
        EXPECT_EQ(refusal([&] { accounts().listAccountTransactions(kOrg, from); }), "Date from must be a valid date.")
            << value;
        EXPECT_EQ(refusal([&] { accounts().listAccountRecords(kOrg, "invoice", to); }), "Date to must be a valid date.")
            << value;
        EXPECT_EQ(refusal([&] { accounts().getAccountsSummary(kOrg, date, std::nullopt, std::nullopt); }),
                  "Date from must be a valid date.")
            << value;
        EXPECT_EQ(refusal([&] { accounts().getAccountsSummary(kOrg, std::nullopt, date, std::nullopt); }),
                  "Date to must be a valid date.")
            << value;
    }
    // A blank filter filters nothing; a leap day is a real date.
    LedgerListQuery open;
    open.dateFrom = std::string("  ");
    open.dateTo = std::string("2028-02-29");
    EXPECT_EQ(accounts().listAccountRecords(kOrg, "invoice", open)["total"], 1);
    EXPECT_EQ(accounts().getAccountsSummary(kOrg, std::string(""), std::string("2026-01-05"), std::nullopt)["amountDueMinor"],
              1000);
}

TEST_F(LedgerQueriesTest, ListsAndSummariesReadThroughIndexes) {
    const auto plan = [&](const std::string& sql) {
        std::string text;
        for (const auto& r : rows("EXPLAIN QUERY PLAN " + sql)) text += r["detail"].get<std::string>() + "\n";
        return text;
    };
    EXPECT_NE(plan("SELECT * FROM account_documents WHERE tenant_id = 'o' AND source_type = 'payment' AND source_id = 'p'")
                  .find("account_document_tenant_source"),
              std::string::npos);
    EXPECT_NE(plan("SELECT id FROM users WHERE id IN ('1', '2') OR uuid IN ('1', '2')").find("USING"), std::string::npos);
    EXPECT_EQ(plan("SELECT id FROM users WHERE id IN ('1', '2') OR uuid IN ('1', '2')").find("SCAN users"),
              std::string::npos);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
