#include "core/database/sqlite/modules/reporting/report_runner.h"

#include <gtest/gtest.h>

#include <set>

#include "core/database/sqlite/modules/reporting/report_datasets.h"
#include "core/database/sqlite/modules/reporting/report_runner_fixture.h"
#include "core/reports/report_export_builder.h"
#include "core/services/reporting_definition_catalog.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::ReportRunnerTest;

// A small ledger, visitor register, reading room, purchasing and interlibrary record of t1 in
// taka, with rows in dollars, cancelled and reversed rows and another organization's rows that
// must stay out of every sum. The clock stands at 2026-01-31T20:00Z (1 February, 02:00 in Dhaka).
class ReportRunnerMoneyTest : public ReportRunnerTest {
protected:
    ReportRunnerMoneyTest() {
        exec("UPDATE library_info SET currency_code = 'BDT'");
        addMember("m-1", "Ada", "2026-12-31");
        // Payments: one kept, one reversed later; a dollar payment; a cancelled posting.
        invoice("inv-1", "INV-1", "2026-02-01", "2026-02-10", 1000, 1000, "paid", "BDT", "membership");
        invoice("inv-2", "INV-2", "2026-02-01", "2026-01-31", 800, 0, "unpaid", "BDT", "circulation_fine");
        invoice("inv-3", "INV-3", "2026-02-01", "2026-01-20", 600, 0, "cancelled", "BDT", "circulation_fine");
        invoice("inv-4", "INV-4", "2026-02-01", "2026-01-20", 999, 0, "unpaid", "USD", "circulation_fine");
        invoice("inv-5", "INV-5", "2026-02-01", "2026-02-01", 400, 0, "unpaid", "BDT", "circulation_fine");
        payment("pay-1", "inv-1", 1000, "cash", "recorded", "BDT");
        payment("pay-2", "inv-2", 700, "card", "reversed", "BDT");
        payment("pay-3", "inv-4", 999, "cash", "recorded", "USD");
        transaction("tx-1", "membership", "income", 1000, "BDT", "payment", "pay-1", "posted");
        transaction("tx-2", "circulation_fine", "income", 700, "BDT", "payment", "pay-2", "posted");
        transaction("tx-3", "payment_reversal", "expense", 700, "BDT", "payment_reversal", "pay-2", "posted");
        transaction("tx-4", "circulation_fine", "income", 999, "USD", "payment", "pay-3", "posted");
        transaction("tx-5", "membership", "income", 500, "BDT", "payment", "pay-x", "cancelled");
        transaction("tx-6", "donation", "income", 250, "BDT", "donation", "don-1", "posted");
        transaction("tx-7", "membership", "income", 5000, "BDT", "payment", "pay-y", "posted", "t2", "lib-other");
        invoice("inv-6", "INV-6", "2026-02-01", "2026-02-10", 300, 300, "paid", "BDT", "book_rental");
        payment("pay-4", "inv-6", 300, "card", "recorded", "BDT");
        payment("pay-5", "inv-1", 200, "online", "recorded", "BDT");
        transaction("tx-8", "book_rental", "income", 300, "BDT", "payment", "pay-4", "posted");
        transaction("tx-9", "fine_waiver", "adjustment", 100, "BDT", "circulation_return_waiver", "w-1", "posted");
        transaction("tx-10", "membership", "income", 200, "BDT", "payment", "pay-5", "posted");
        exec("INSERT INTO account_donations (id, tenant_id, library_id, transaction_date, category_name_snapshot, "
             "party_name, description, amount_minor, currency_code, donation_kind, method, status, created_by, "
             "updated_by, created_at, updated_at) VALUES ('don-1', 't1', 'lib-main', '2026-02-01', 'Gifts', "
             "'Friends', 'Gift', 250, 'BDT', 'monetary', 'cash', 'recorded', 'u', 'u', 'x', 'x'), ('don-2', 't1', "
             "'lib-main', '2026-02-01', 'Books', 'Friends', 'Books', 0, 'BDT', 'item', 'none', 'recorded', 'u', 'u', "
             "'x', 'x')");
        // An expense booked from the supplier bill below, against its budget.
        exec("INSERT INTO account_expenses (id, tenant_id, library_id, transaction_date, category_name_snapshot, "
             "party_name, description, amount_minor, currency_code, method, status, created_by, updated_by, "
             "created_at, updated_at) VALUES ('exp-1', 't1', 'lib-main', '2026-02-01', 'Books', 'Book House', "
             "'Bill', 2500, 'BDT', 'bank_transfer', 'recorded', 'u', 'u', 'x', 'x')");

        // Visits either side of local midnight, and two open visits just past and short of 8 hours.
        visit("v-1", "member", "m-1", "2026-01-31T17:59:00.000Z", "2026-01-31T18:30:00.000Z");
        visit("v-2", "guest", std::nullopt, "2026-01-31T18:01:00.000Z", "2026-01-31T18:40:00.000Z");
        visit("v-3", "guest", std::nullopt, "2026-01-31T11:59:00.000Z", std::nullopt);
        visit("v-4", "guest", std::nullopt, "2026-01-31T12:01:00.000Z", std::nullopt);

        exec("INSERT INTO reading_rooms (id, tenant_id, library_id, name, created_at, updated_at) VALUES "
             "('room-1', 't1', 'lib-main', 'Quiet Room', 'x', 'x')");
        exec("INSERT INTO reading_room_tables (id, tenant_id, library_id, room_id, identifier, created_at, updated_at) "
             "VALUES ('tab-1', 't1', 'lib-main', 'room-1', 'T1', 'x', 'x')");
        reservation("res-1", "confirmed", 12.5, "BDT");
        reservation("res-2", "no_show", 4.0, "BDT");
        reservation("res-3", "confirmed", 3.0, "USD");

        exec("INSERT INTO acquisition_vendors (id, tenant_id, library_id, name, created_by, created_at, updated_at) "
             "VALUES ('ven-1', 't1', 'lib-main', 'Book House', 'u', 'x', 'x')");
        exec("INSERT INTO acquisition_budgets (id, tenant_id, library_id, name, currency_code, period_start, "
             "period_end, allocated_minor, committed_minor, received_minor, created_by, created_at, updated_at) VALUES "
             "('bud-1', 't1', 'lib-main', 'Books 2026', 'BDT', '2026-01-01', '2026-12-31', 100000, 25000, 15000, 'u', "
             "'x', 'x')");
        document("doc-1", "order", "PO-1", 3000, "BDT");
        document("doc-2", "request", "PR-1", 800, "BDT");
        document("doc-3", "bill", "BL-1", 2500, "USD");
        exec("UPDATE acquisition_documents SET expense_id = 'exp-1' WHERE id = 'doc-3'");
        exec("INSERT INTO acquisition_lines (id, document_id, title, material_type_key, quantity, unit_amount_minor, "
             "received_quantity) VALUES ('l-1', 'doc-1', 'Atlas', 'book', 5, 500, 2), ('l-2', 'doc-1', 'Maps', 'book', "
             "1, 500, 1)");

        exec("INSERT INTO ill_partners (id, tenant_id, library_id, name, code, created_by, updated_by, created_at, "
             "updated_at) VALUES ('par-1', 't1', 'lib-main', 'City Library', 'CITY', 'u', 'u', 'x', 'x')");
        request("req-1", "borrowing", "ILL-B-1");
        request("req-2", "lending", "ILL-L-1");
        exec("INSERT INTO ill_fees (id, tenant_id, library_id, request_id, fee_type, amount_minor, currency_code, "
             "status, created_by, updated_by, created_at, updated_at) VALUES ('fee-1', 't1', 'lib-main', 'req-1', 'postage', "
             "1234, 'BDT', 'pending', 'u', 'u', '2026-01-31T19:00:00.000Z', 'x'), ('fee-2', 't1', 'lib-main', 'req-1', 'postage', "
             "77, 'USD', 'pending', 'u', 'u', '2026-01-31T19:00:00.000Z', 'x')");
        exec("INSERT INTO ill_shipments (id, tenant_id, library_id, request_id, shipment_type, direction, status, "
             "created_by, updated_by, created_at, updated_at) VALUES ('sh-1', 't1', 'lib-main', 'req-1', 'outbound', "
             "'outbound', 'sent', 'u', 'u', '2026-01-31T19:00:00.000Z', 'x')");
        exec("INSERT INTO ill_renewals (id, tenant_id, library_id, request_id, requested_due_date, status, created_by, "
             "updated_by, created_at, updated_at) VALUES ('rn-1', 't1', 'lib-main', 'req-1', '2026-03-01', 'pending', "
             "'u', 'u', '2026-01-31T19:00:00.000Z', 'x')");
        exec("INSERT INTO ill_events (tenant_id, library_id, request_id, entity_type, entity_id, action, actor_id, "
             "created_at) VALUES ('t1', 'lib-main', 'req-1', 'request', 'req-1', 'created', 'u', "
             "'2026-01-31T19:00:00.000Z')");
    }

    void invoice(const std::string& id, const std::string& number, const std::string& date, const std::string& due,
                 long long total, long long paid, const std::string& status, const std::string& currency,
                 const std::string& source) {
        exec("INSERT INTO account_invoices (id, tenant_id, library_id, invoice_number, member_id, party_name, "
             "invoice_date, due_date, currency_code, subtotal_minor, total_minor, paid_minor, balance_minor, status, "
             "source_type, description, created_by, updated_by, created_at, updated_at) VALUES (?, 't1', 'lib-main', "
             "?, 'm-1', 'Ada', ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Charge', 'u', 'u', 'x', 'x')",
             {id, number, date, due, currency, total, total, paid, total - paid, status, source});
    }
    void payment(const std::string& id, const std::string& invoiceId, long long amount, const std::string& method,
                 const std::string& status, const std::string& currency) {
        exec("INSERT INTO account_payments (id, tenant_id, library_id, invoice_id, payment_date, amount_minor, "
             "currency_code, method, status, received_by, created_at, updated_at) VALUES (?, 't1', 'lib-main', ?, "
             "'2026-02-01', ?, ?, ?, ?, 'u', 'x', 'x')",
             {id, invoiceId, amount, currency, method, status});
    }
    void transaction(const std::string& id, const std::string& type, const std::string& direction, long long amount,
                     const std::string& currency, const std::string& sourceType, const std::string& sourceId,
                     const std::string& status, const std::string& tenant = "t1",
                     const std::string& library = "lib-main") {
        exec("INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, amount_minor, "
             "currency_code, transaction_date, source_type, source_id, description, status, responsible_by, "
             "occurred_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, '2026-02-01', ?, ?, 'Entry', ?, 'u', "
             "'x', 'x', 'x')",
             {id, tenant, library, type, direction, amount, currency, sourceType, sourceId, status});
    }
    void visit(const std::string& id, const std::string& type, const std::optional<std::string>& member,
               const std::string& entered, const std::optional<std::string>& exited) {
        exec("INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, member_id, guest_name, entered_at, "
             "exited_at, entry_method, created_at, updated_at) VALUES (?, 't1', 'lib-main', ?, ?, ?, ?, ?, 'desk', "
             "'x', 'x')",
             {id, type, member, member ? sqlite::Value() : sqlite::Value("Guest " + id), entered, exited});
    }
    void reservation(const std::string& id, const std::string& status, double amount, const std::string& currency) {
        exec("INSERT INTO reading_room_reservations (id, tenant_id, library_id, room_id, table_id, member_id, "
             "starts_at, ends_at, status, total_amount, currency, created_at, updated_at) VALUES (?, 't1', "
             "'lib-main', 'room-1', 'tab-1', 'm-1', '2026-01-31T19:00:00.000Z', '2026-01-31T21:00:00.000Z', ?, ?, ?, "
             "'x', 'x')",
             {id, status, amount, currency});
    }
    void document(const std::string& id, const std::string& kind, const std::string& number, long long total,
                  const std::string& currency) {
        exec("INSERT INTO acquisition_documents (id, tenant_id, library_id, kind, number, title, status, "
             "currency_code, total_minor, vendor_id, budget_id, document_date, created_by, created_at, updated_at) "
             "VALUES (?, 't1', 'lib-main', ?, ?, ?, 'open', ?, ?, 'ven-1', 'bud-1', '2026-02-01', 'u', 'x', 'x')",
             {id, kind, number, "Document " + number, currency, total});
    }
    void request(const std::string& id, const std::string& direction, const std::string& number) {
        exec("INSERT INTO ill_requests (id, tenant_id, library_id, request_number, direction, partner_id, member_id, "
             "item_title, status, created_by, updated_by, created_at, updated_at) VALUES (?, 't1', 'lib-main', ?, ?, "
             "'par-1', 'm-1', 'Rare Atlas', 'requested', 'u', 'u', '2026-01-31T19:00:00.000Z', 'x')",
             {id, number, direction});
    }

    static const Json* figure(const Json& result, const std::string& key) {
        for (const auto& kpi : result["kpis"]) {
            if (kpi["key"] == key) return &kpi;
        }
        return nullptr;
    }
    static long long minor(const Json& result, const std::string& key) {
        const Json* kpi = figure(result, key);
        return kpi && kpi->contains("value_minor") ? kpi->at("value_minor").get<long long>() : -1;
    }
    static long long chartSum(const Json& result) {
        long long sum = 0;
        for (const auto& point : result["chart"]["series"][0]["data"]) sum += point["value"].get<long long>();
        return sum;
    }
};

const std::vector<std::string> kModules = {"accounts", "visitors", "reading_room", "acquisitions", "ill"};

TEST_F(ReportRunnerMoneyTest, EveryDefinitionOfTheseModulesRunsAndShowsItsDefaultColumns) {
    for (const auto& module : kModules) {
        for (const auto& definition : ReportingDefinitionCatalog::forModule(module)) {
            SCOPED_TRACE(definition.key);
            const Json result = run(module, {{"report_key", definition.key}, {"date_preset", "all"}});
            EXPECT_EQ(result["applied"]["columns"], Json(definition.defaultColumns));
            for (const auto& row : result["rows"]) {
                EXPECT_EQ(row.size(), definition.defaultColumns.size());
                for (const auto& key : definition.defaultColumns) EXPECT_TRUE(row.contains(key)) << key;
            }
            // Each report finds its rows in this small record, none of another organization.
            EXPECT_GT(total(result), 0);
        }
    }
}

TEST_F(ReportRunnerMoneyTest, IncomeAddsOnlyCountedRowsInTheOrganizationsCurrency) {
    const Json result = run("accounts", {{"report_key", "accounts.revenue_summary"}, {"date_preset", "all"}});
    // Listed: the posted income, the reversed payment's income and its refund, the dollar payment
    // and the donation; never the cancelled posting, the waiver or another organization's income.
    EXPECT_EQ(total(result), 7);
    std::set<std::string> currencies;
    for (const auto& row : result["rows"]) currencies.insert(row["currency_code"].get<std::string>());
    EXPECT_EQ(currencies, (std::set<std::string>{"BDT", "USD"}));
    const long long income = 1000 + 700 + 250 + 300 + 200;
    EXPECT_EQ(minor(result, "income"), income);
    EXPECT_EQ(minor(result, "refunds"), 700);
    EXPECT_EQ(minor(result, "net"), income - 700);
    Json refundGroup;
    for (const auto& group : result["groups"]) {
        if (group["key"] == "payment_reversal") refundGroup = group;
    }
    EXPECT_EQ(refundGroup.value("amount", Json()), 700);

    // Each money figure names the organization's currency, so the screens and files show it in
    // that currency rather than as a bare number; counts name none.
    for (const auto& kpi : result["kpis"]) {
        EXPECT_EQ(kpi.value("currency_code", std::string()), kpi.contains("value_minor") ? "BDT" : "") << kpi.dump();
    }
    EXPECT_EQ(ReportExportBuilder::_kpiValue(*figure(result, "refunds"), "en"), "BDT\u00a07.00");

    // The whole ledger: the same income and net, adjustments in neither.
    const Json ledger = run("accounts", {{"report_key", "accounts.financial_summary"}, {"date_preset", "all"}});
    EXPECT_EQ(minor(ledger, "income"), income);
    EXPECT_EQ(minor(ledger, "expense"), 700);
    EXPECT_EQ(minor(ledger, "net"), income - 700);

    const struct {
        const char* report;
        long long rows;
        long long net;
    } scopes[] = {
        {"accounts.membership_fee_collection", 2, 1200},
        {"accounts.fine_collected", 3, 0},  // the fine payment and its refund; the dollar one adds nothing
        {"accounts.cash_collection", 3, 1250},
        {"accounts.card_collection", 3, 300},  // the refund carries its payment's method
        {"accounts.online_payments", 1, 200},
        {"accounts.rental_revenue", 1, 300},
        {"accounts.waived_fines", 1, 0},
    };
    for (const auto& scope : scopes) {
        SCOPED_TRACE(scope.report);
        const Json scoped = run("accounts", {{"report_key", scope.report}, {"date_preset", "all"}});
        EXPECT_EQ(total(scoped), scope.rows);
        EXPECT_EQ(minor(scoped, "net"), scope.net);
    }
}

TEST_F(ReportRunnerMoneyTest, InvoiceSumsLeaveOutCancelledAndForeignInvoices) {
    const Json summary = run("accounts", {{"report_key", "accounts.invoice_summary"}, {"date_preset", "all"}});
    EXPECT_EQ(total(summary), 6);  // the cancelled and dollar invoices are still listed
    EXPECT_EQ(minor(summary, "invoiced"), 1000 + 800 + 400 + 300);
    EXPECT_EQ(minor(summary, "paid"), 1000 + 300);
    EXPECT_EQ(minor(summary, "balance"), 800 + 400);

    // Overdue: owed and due before the organization's 1 February.
    const Json overdue = run("accounts", {{"report_key", "accounts.overdue_invoices"}, {"date_preset", "all"}});
    std::set<std::string> numbers;
    for (const auto& row : overdue["rows"]) numbers.insert(row["invoice_number"].get<std::string>());
    EXPECT_EQ(numbers, (std::set<std::string>{"INV-2", "INV-4"}));
    EXPECT_EQ(minor(overdue, "balance"), 800);

    const Json outstanding = run("accounts", {{"report_key", "accounts.outstanding_amounts"}});
    EXPECT_EQ(total(outstanding), 3);
    EXPECT_EQ(chartSum(outstanding), 800 + 400);
}

TEST_F(ReportRunnerMoneyTest, VisitsFallOnTheirLocalDayAndLongStaysStartAtEightHours) {
    const Json daily = run("visitors", {{"report_key", "visitors.daily"}, {"date_preset", "custom"},
                                        {"date_from", "2026-01-31"}, {"date_to", "2026-02-01"}});
    Json points = Json::object();
    for (const auto& point : daily["chart"]["series"][0]["data"]) points[point["label"].get<std::string>()] = point["value"];
    // 17:59Z is 23:59 on 31 January in Dhaka; 18:01Z is 00:01 on 1 February.
    EXPECT_EQ(points, (Json{{"2026-01-31", 3}, {"2026-02-01", 1}}));

    const Json longStay = run("visitors", {{"report_key", "visitors.long_stay"}, {"date_preset", "all"}});
    ASSERT_EQ(total(longStay), 1);
    EXPECT_EQ(longStay["rows"][0]["visitor_name"], "Guest v-3");
    EXPECT_EQ(longStay["rows"][0]["duration_minutes"], 8 * 60 + 1);

    const Json inside = run("visitors", {{"report_key", "visitors.currently_inside"}, {"date_preset", "all"}});
    EXPECT_EQ(total(inside), 2);
}

TEST_F(ReportRunnerMoneyTest, ReadingRoomAmountsAndExceptions) {
    const Json revenue = run("reading_room", {{"report_key", "reading_room.revenue"}, {"date_preset", "all"}});
    EXPECT_EQ(total(revenue), 3);
    EXPECT_EQ(minor(revenue, "amount"), 1250);  // the no-show and the dollar booking are left out
    EXPECT_EQ(revenue["rows"][0]["reservation_date"], "2026-02-01");  // 01:00 in Dhaka

    const Json exceptions = run("reading_room", {{"report_key", "reading_room.cancellations"}, {"date_preset", "all"}});
    ASSERT_EQ(total(exceptions), 1);
    EXPECT_EQ(exceptions["rows"][0]["status"], "no_show");
}

TEST_F(ReportRunnerMoneyTest, PurchasingFiguresAndTheBudgetBalance) {
    const Json budget = run("acquisitions", {{"report_key", "acquisitions.budget_utilization"}});
    ASSERT_EQ(total(budget), 1);
    EXPECT_EQ(budget["rows"][0]["available_amount"], 100000 - 25000 - 15000);
    // Its status is a code the screens and files label ("Active"), not a word shown as stored.
    EXPECT_EQ(budget["column_formats"]["status"], "code");

    const Json receiving = run("acquisitions", {{"report_key", "acquisitions.receiving_status"}, {"date_preset", "all"}});
    ASSERT_EQ(total(receiving), 1);
    EXPECT_EQ(receiving["rows"][0]["ordered_quantity"], 6);
    EXPECT_EQ(receiving["rows"][0]["received_quantity"], 3);

    const Json bills = run("acquisitions", {{"report_key", "acquisitions.supplier_bills"}, {"date_preset", "all"}});
    ASSERT_EQ(total(bills), 1);
    EXPECT_EQ(bills["rows"][0]["vendor"], "Book House");
    EXPECT_EQ(minor(bills, "total_amount"), 0);  // a dollar bill adds nothing to taka

    const Json partners = run("ill", {{"report_key", "ill.partners"}, {"date_preset", "all"}});
    ASSERT_EQ(total(partners), 1);
    EXPECT_EQ(partners["rows"][0]["request_count"], 2);
    EXPECT_EQ(partners["rows"][0]["fee_amount"], 1234);
}

TEST_F(ReportRunnerMoneyTest, InterlibraryFeesExportInMajorUnits) {
    Json result = run("ill", {{"report_key", "ill.fees"}, {"date_preset", "all"}, {"_action", "csv"}});
    ASSERT_EQ(total(result), 2);
    EXPECT_EQ(minor(result, "fee_amount"), 1234);
    const Json payload = ReportExportBuilder::previewModel(Json::object(), result, false);
    const auto table = reportExportTable(payload);
    std::size_t feeColumn = 0;
    while (feeColumn < table.front().size() && payload["columns"][feeColumn]["key"] != "fee_amount") ++feeColumn;
    ASSERT_LT(feeColumn, table.front().size());
    std::set<std::string> fees;
    for (std::size_t row = 1; row < table.size(); ++row) fees.insert(table[row][feeColumn]);
    // The one table every format writes, and the CSV itself.
    EXPECT_EQ(fees, (std::set<std::string>{"12.34", "0.77"}));
    EXPECT_NE(ReportExportBuilder::generate(payload, "csv").find("\"12.34\""), std::string::npos);
}

TEST_F(ReportRunnerMoneyTest, MoneyColumnsAreDeclaredAndExportInMajorUnits) {
    const struct {
        const char* module;
        const char* report;
        const char* column;
        std::set<std::string> shown;  // the column's cells in the export table
    } cases[] = {
        {"accounts", "accounts.revenue_summary", "amount", {"10.00", "7.00", "9.99", "2.50", "3.00", "2.00"}},
        {"accounts", "accounts.invoice_summary", "balance", {"0.00", "8.00", "9.99", "4.00"}},  // cancelled: 0.00
        {"reading_room", "reading_room.revenue", "amount", {"12.50", "4.00", "3.00"}},
        {"acquisitions", "acquisitions.budget_utilization", "available_amount", {"600.00"}},
        {"ill", "ill.fees", "fee_amount", {"12.34", "0.77"}},
        {"ill", "ill.partners", "request_count", {"2"}},  // a count stays a count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        Json result = run(c.module, {{"report_key", c.report}, {"date_preset", "all"}, {"_action", "csv"}});
        // Declared money: exactly the money columns of those shown.
        for (const auto& key : result["applied"]["columns"]) {
            const ReportDatasets::Column* column =
                ReportDatasets::find(result["definition"]["dataset"].get<std::string>())->column(key.get<std::string>());
            ASSERT_NE(column, nullptr) << key;
            EXPECT_EQ(result["column_formats"].value(key.get<std::string>(), std::string()) == "currency_minor",
                      column->kind == ReportDatasets::ValueKind::Minor)
                << key;
        }
        const Json payload = ReportExportBuilder::previewModel(Json::object(), result, false);
        const auto table = reportExportTable(payload);
        std::size_t at = 0;
        while (at < table.front().size() && payload["columns"][at]["key"] != c.column) ++at;
        ASSERT_LT(at, table.front().size());
        std::set<std::string> shown;
        for (std::size_t row = 1; row < table.size(); ++row) shown.insert(table[row][at]);
        EXPECT_EQ(shown, c.shown);
        // The one table every format writes, and the CSV itself.
        EXPECT_NE(ReportExportBuilder::generate(payload, "csv").find("\"" + *c.shown.begin() + "\""), std::string::npos);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
