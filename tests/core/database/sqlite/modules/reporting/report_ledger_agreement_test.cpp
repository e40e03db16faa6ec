#include <gtest/gtest.h>

#include "core/database/sqlite/modules/accounts_module.h"
#include "core/database/sqlite/modules/dashboard_module.h"
#include "core/database/sqlite/modules/reporting/report_runner_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

// One ledger read by the desk, the dashboard and every accounts report: a membership fee paid in
// cash, a fine invoice paid by card at the desk and reversed at 01:30 in Dhaka the next day, and
// an invoice cancelled unpaid.
class ReportLedgerAgreementTest : public ReportRunnerTest {
protected:
    ReportLedgerAgreementTest() {
        exec("UPDATE library_info SET currency_code = 'BDT'");
        store().setCurrentActorContext(true, {}, std::string(kOwner), std::nullopt, std::string(kTenant));
        // 1 February, 02:00 in Dhaka.
        const std::string fee = invoice(5525, "Membership fee");
        accounts().createAccountPayment(kTenant, fee, {{"amount_minor", 5525}, {"payment_date", "2026-02-01"},
                                                       {"method", "cash"}});
        const std::string fine = invoice(2000, "Overdue fine");
        const Json paid = accounts().createAccountPayment(
            kTenant, fine, {{"amount_minor", 2000}, {"payment_date", "2026-02-01"}, {"method", "card"}});
        cancelled = invoice(800, "Lost card");
        accounts().cancelAccountRecord(kTenant, "invoice", cancelled, std::string("Issued twice"));
        // 2 February, 01:30 in Dhaka, still 1 February in UTC.
        _clock->set(std::chrono::sys_days{std::chrono::year{2026} / 2 / 1} + std::chrono::hours{19} +
                    std::chrono::minutes{30});
        accounts().reverseAccountPayment(kTenant, paid["item"]["id"].get<std::string>(), "Card charge disputed");
    }
    AccountsModule& accounts() { return store().accounts(); }
    std::string invoice(long long amount, const std::string& category) {
        const Json payload{{"library_id", "lib-main"},
                           {"currency_code", "BDT"},
                           {"party_name", "Rahim"},
                           {"invoice_date", "2026-02-01"},
                           {"description", category},
                           {"items", Json::array({{{"description", category},
                                                   {"category_name", category},
                                                   {"unit_amount_minor", amount}}})}};
        return accounts().createAccountRecord(kTenant, "invoice", payload)["item"]["id"].get<std::string>();
    }
    static long long figure(const Json& result, const char* key) {
        for (const auto& kpi : result["kpis"]) {
            if (kpi["key"] == key) return kpi.value("value_minor", Json(0)).get<long long>();
        }
        ADD_FAILURE() << "no figure " << key;
        return -1;
    }
    std::string cancelled;
};

TEST_F(ReportLedgerAgreementTest, EveryViewCountsTheSameIncomeRefundsAndNet) {
    constexpr long long income = 5525 + 2000;
    constexpr long long refunds = 2000;

    const Json desk = accounts().getAccountsSummary(kTenant, std::nullopt, std::nullopt, std::string("lib-main"));
    EXPECT_EQ(desk["totalIncomeMinor"], income);
    EXPECT_EQ(desk["totalExpenseMinor"], refunds);
    EXPECT_EQ(desk["netBalanceMinor"], income - refunds);
    // The reversed fine is owed again; the cancelled invoice owes nothing.
    EXPECT_EQ(desk["amountDueMinor"], refunds);

    const Json board = store().dashboard().getDashboardOverviewData(std::string(kTenant), "lib-main", "monthly");
    EXPECT_EQ(board["accounts"]["collectedMinor"], income);
    EXPECT_EQ(board["accounts"]["expenseMinor"], refunds);
    EXPECT_EQ(board["accounts"]["outstandingMinor"], refunds);

    const struct {
        const char* report;
        long long income;
        long long refunds;
    } reports[] = {
        {"accounts.financial_summary", income, refunds},
        {"accounts.revenue_summary", income, refunds},
        {"accounts.daily_collection", income, refunds},
        {"accounts.monthly_collection", income, refunds},
        {"accounts.payments_by_method", income, refunds},
        {"accounts.fine_collected", 2000, refunds},  // a fine paid at the desk, and its refund
        {"accounts.card_collection", 2000, refunds},  // the refund has the method of its payment
        {"accounts.cash_collection", 5525, 0},
        {"accounts.membership_fee_collection", 5525, 0},
    };
    for (const auto& c : reports) {
        SCOPED_TRACE(c.report);
        const Json result = run("accounts", {{"report_key", c.report}, {"date_preset", "all"}});
        EXPECT_EQ(figure(result, "income"), c.income);
        EXPECT_EQ(figure(result, "refunds"), c.refunds);
        EXPECT_EQ(figure(result, "net"), c.income - c.refunds);
    }

    // The refund falls on the organization's day of the reversal, in the ledger and on the note.
    const auto refund = row("SELECT transaction_date FROM account_transactions WHERE transaction_type = 'payment_reversal'");
    EXPECT_EQ((*refund)["transaction_date"], "2026-02-02");
    const auto note = row("SELECT snapshot_json FROM account_documents WHERE document_type = 'credit_note'");
    EXPECT_EQ(Json::parse((*note)["snapshot_json"].get<std::string>())["transaction_date"], "2026-02-02");
    const Json day = run("accounts", {{"report_key", "accounts.daily_collection"}, {"date_preset", "custom"},
                                      {"date_from", "2026-02-02"}, {"date_to", "2026-02-02"}});
    EXPECT_EQ(figure(day, "income"), 0);
    EXPECT_EQ(figure(day, "refunds"), refunds);
}

TEST_F(ReportLedgerAgreementTest, ACancelledInvoiceOwesNothingWhereverItIsRead) {
    EXPECT_EQ(accounts().getAccountRecord(kTenant, "invoice", cancelled)["item"]["balance_minor"], 0);
    LedgerListQuery query;
    query.status = "cancelled";
    const Json listed = accounts().listAccountRecords(kTenant, "invoice", query);
    ASSERT_EQ(listed["items"].size(), 1u);
    EXPECT_EQ(listed["items"][0]["balance_minor"], 0);
    EXPECT_EQ(scalar("SELECT balance_minor FROM account_invoices WHERE id = ?", {cancelled}), 800)
        << "the stored balance is kept as it was";

    const Json invoices = run("accounts", {{"report_key", "accounts.invoice_summary"}, {"date_preset", "all"}});
    for (const auto& line : invoices["rows"]) {
        if (line["status"] == "cancelled") EXPECT_EQ(line["balance"], 0);
    }
    EXPECT_EQ(figure(invoices, "balance"), 2000);  // the reversed fine alone
}

TEST_F(ReportLedgerAgreementTest, StatusAndMethodFiltersOfferTheLabelsTheCellsShow) {
    const Json definitions = reporting().getLocalReportDefinitions(kTenant, kOwner, "accounts");
    Json daily;
    for (const auto& definition : definitions) {
        if (definition["key"] == "accounts.daily_collection") daily = definition;
    }
    ASSERT_TRUE(daily.is_object());
    const Json& options = daily["filter_options"];
    Json method = Json::object();
    for (const auto& option : options["payment_method"]) method[option["value"].get<std::string>()] = option["label"];
    EXPECT_EQ(method["bank_transfer"], "Bank transfer");
    Json status = Json::object();
    for (const auto& option : options["record_status"]) status[option["value"].get<std::string>()] = option["label"];
    EXPECT_EQ(status["reversed"], "Reversed");

    // A status picked from that list narrows the run: the reversal's refund is posted, not reversed.
    const Json posted = run("accounts", {{"report_key", "accounts.daily_collection"},
                                         {"date_preset", "all"},
                                         {"filters", Json{{"record_status", "posted"}}}});
    EXPECT_EQ(figure(posted, "refunds"), 2000);
    EXPECT_EQ(total(posted), 3);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
