#include "core/database/sqlite/modules/reporting/report_dataset_groups.h"

#include "core/database/sqlite/modules/accounts/invoice_owed.h"
#include "core/database/sqlite/modules/accounts/ledger_income.h"

namespace shelvora::ReportDatasets::groups {

namespace {

using Kind = ValueKind;

std::string sqlQuote(const std::string& text) { return "'" + text + "'"; }

// The number of the document the ledger printed for a record (receipt, voucher), if any.
std::string documentNumber(const std::string& sourceType, const std::string& sourceId, const std::string& tenant) {
    return "(SELECT ad.document_number FROM account_documents ad WHERE ad.tenant_id = " + tenant +
           " AND ad.source_type = " + sourceType + " AND ad.source_id = " + sourceId +
           " ORDER BY ad.generated_at LIMIT 1)";
}

std::string ledgerText(const char* value) { return sqlQuote(value); }

// Rows that count in sums: posted, never cancelled or reversed.
std::string counted() { return "lower(t.status) = " + ledgerText(accounts::ledger_income::kPostedStatus); }

// Money in, and the refunds of reversed payments, which every income report shows beside it.
std::string income() {
    return counted() + " AND (lower(t.direction) = " + ledgerText(accounts::ledger_income::kIncomeDirection) +
           " OR lower(t.transaction_type) = " + ledgerText(accounts::ledger_income::kRefundType) + ")";
}

// A refund carries the method of the payment it gives back.
std::string method() { return "lower(COALESCE(ap.method, dn.method, ex.method))"; }

// What the money was for: a payment and its refund are what their invoice was for (its source
// or a line's category), whatever type the desk booked them under; any other row is what its own
// type and category say.
std::string purposeLike(const char* word) {
    const std::string pattern = sqlQuote(std::string("%") + word + "%");
    return "(CASE WHEN ai.id IS NULL THEN lower(t.transaction_type) LIKE " + pattern +
           " OR lower(IFNULL(t.category_name_snapshot, '')) LIKE " + pattern +
           " ELSE lower(IFNULL(ai.source_type, '')) LIKE " + pattern +
           " OR EXISTS (SELECT 1 FROM account_invoice_items ii WHERE ii.invoice_id = ai.id AND "
           "lower(IFNULL(ii.category_name_snapshot, '')) LIKE " +
           pattern + ") END)";
}

Dataset transactionsDataset() {
    Dataset d;
    d.name = "accounts";
    d.from =
        "account_transactions t "
        "LEFT JOIN account_payments ap ON t.source_type IN ('payment', 'payment_reversal') AND ap.id = t.source_id "
        "LEFT JOIN account_invoices ai ON ai.id = ap.invoice_id "
        "LEFT JOIN account_donations dn ON t.source_type = 'donation' AND dn.id = t.source_id "
        "LEFT JOIN account_expenses ex ON t.source_type = 'expense' AND ex.id = t.source_id "
        "LEFT JOIN members m ON m.id = COALESCE(CASE WHEN t.party_type = 'member' THEN t.party_id END, ai.member_id) "
        "LEFT JOIN membership_plans mp ON mp.id = m.membership_plan_id";
    d.tenantCondition = "t.tenant_id = ?";
    d.libraryCondition = "t.library_id IN ({libraries})";
    d.periodColumn = "t.transaction_date";
    d.periodIsDate = true;
    d.idSql = "t.id";
    d.amountColumn = "amount";
    d.currencyColumn = "currency_code";
    d.searchColumns = {"t.party_name_snapshot", "t.reference", "t.description"};
    d.columns = {
        {"transaction_number",
         "COALESCE(" + documentNumber("t.source_type", "t.source_id", "t.tenant_id") + ", t.reference)"},
        {"party", "COALESCE(NULLIF(t.party_name_snapshot, ''), m.full_name)"},
        {"transaction_type", "lower(t.transaction_type)", Kind::Code},
        {"direction", "lower(t.direction)", Kind::Code, codes::directions()},
        {"category", "t.category_name_snapshot"},
        {"payment_method", method(), Kind::Code, codes::paymentMethods()},
        {"membership_plan", "mp.name"},
        {"reference", "t.reference"},
        {"description", "t.description"},
        {"status", "lower(t.status)", Kind::Code, codes::ledgerStatuses()},
        {"transaction_date", "t.transaction_date", Kind::Date},
        {"amount", "t.amount_minor", Kind::Minor},
        {"currency_code", "UPPER(t.currency_code)"},
    };
    d.filters = {
        {"transaction_type", "lower(t.transaction_type) = {value}", true},
        {"payment_method", method() + " = {value}", true},
        {"record_status", "lower(t.status) = {value}", true},
    };
    const std::string in = income();
    const auto typeLike = [](const char* word) {
        return std::string("lower(t.transaction_type) LIKE ") + sqlQuote(std::string("%") + word + "%");
    };
    d.scopes = {
        {"income", in, {}},
        {"membership_income", in + " AND " + purposeLike("membership"), {}},
        {"fine_income", in + " AND " + purposeLike("fine") + " AND NOT " + typeLike("waive"), {}},
        {"fine_generated",
         counted() + " AND " + typeLike("fine") + " AND NOT " + typeLike("waive") + " AND NOT " + typeLike("settlement"),
         {}},
        {"fine_waived", counted() + " AND " + typeLike("waive"), {}},
        {"rental_income", in + " AND " + purposeLike("rental"), {}},
        {"cash_income", in + " AND " + method() + " = 'cash'", {}},
        {"card_income", in + " AND " + method() + " = 'card'", {}},
        {"online_income", in + " AND " + method() + " IN ('online', 'bank_transfer', 'mobile_banking')", {}},
    };
    // Income, expense, refunds and their net over the counted rows only, whatever the scope lists.
    const std::string posted = "\"status\" = " + ledgerText(accounts::ledger_income::kPostedStatus);
    const std::string in_ = posted + " AND \"direction\" = " + ledgerText(accounts::ledger_income::kIncomeDirection);
    const std::string out = posted + " AND \"direction\" = " + ledgerText(accounts::ledger_income::kExpenseDirection);
    const std::vector<std::string> reads = {"amount", "currency_code", "status", "direction", "transaction_type"};
    d.figures = {
        {"income", "Income", sumInCurrency("amount", in_), Kind::Minor, reads},
        {"expense", "Expense", sumInCurrency("amount", out), Kind::Minor, reads},
        {"refunds", "Refunds",
         sumInCurrency("amount", posted + " AND \"transaction_type\" = " +
                                     ledgerText(accounts::ledger_income::kRefundType)),
         Kind::Minor, reads},
        {"net", "Net", "(" + sumInCurrency("amount", in_) + " - " + sumInCurrency("amount", out) + ")", Kind::Minor,
         reads},
    };
    d.defaultSort = {{"transaction_date", true}};
    return d;
}

// An invoice still owed: not paid off, not cancelled, with a balance.
constexpr const char* kOwedInvoice = "lower(i.status) NOT IN ('paid', 'cancelled') AND i.balance_minor > 0";

Dataset invoicesDataset() {
    Dataset d;
    d.name = "account_invoices";
    d.from = "account_invoices i";
    d.tenantCondition = "i.tenant_id = ?";
    d.libraryCondition = "i.library_id IN ({libraries})";
    d.periodColumn = "i.invoice_date";
    d.periodIsDate = true;
    d.idSql = "i.id";
    d.amountColumn = "balance";
    d.currencyColumn = "currency_code";
    d.searchColumns = {"i.invoice_number", "i.party_name", "i.reference"};
    d.columns = {
        {"invoice_number", "i.invoice_number"},
        {"invoice_date", "i.invoice_date", Kind::Date},
        {"due_date", "i.due_date", Kind::Date},
        {"party", "i.party_name"},
        {"source_type", "i.source_type", Kind::Code},
        {"description", "i.description"},
        {"reference", "i.reference"},
        {"subtotal", "i.subtotal_minor", Kind::Minor},
        {"charge", "i.charge_minor", Kind::Minor},
        {"discount", "i.discount_minor", Kind::Minor},
        {"total", "i.total_minor", Kind::Minor},
        {"paid", "i.paid_minor", Kind::Minor},
        {"balance", accounts::invoiceOwedSql("i"), Kind::Minor},
        {"status", "lower(i.status)", Kind::Code, codes::invoiceStatuses()},
        {"currency_code", "UPPER(i.currency_code)"},
    };
    d.filters = {
        {"invoice_status", "lower(i.status) = {value}", true},
        {"source_type", "i.source_type = {value}"},
    };
    d.scopes = {
        {"invoice_outstanding", kOwedInvoice, {}},
        {"invoice_fines", "lower(IFNULL(i.source_type, '')) LIKE '%fine%'", {}},
        {"invoice_member_dues", std::string(kOwedInvoice) + " AND i.member_id IS NOT NULL", {}},
        {"invoice_overdue", std::string(kOwedInvoice) + " AND i.due_date IS NOT NULL AND i.due_date < {today}", {}},
        {"invoice_tax", "lower(i.status) <> 'cancelled'", {}},
    };
    // A cancelled invoice is listed under its status but owes and bills nothing.
    const std::string live = "\"status\" <> 'cancelled'";
    const std::vector<std::string> reads = {"total", "paid", "balance", "currency_code", "status"};
    d.figures = {
        {"invoiced", "Invoiced", sumInCurrency("total", live), Kind::Minor, reads},
        {"paid", "Paid", sumInCurrency("paid", live), Kind::Minor, reads},
        {"balance", "Balance", sumInCurrency("balance", live), Kind::Minor, reads},
    };
    d.defaultSort = {{"invoice_date", true}};
    return d;
}

// The columns donations and expenses share, on the alias e.
std::vector<Column> entryColumns(const char* sourceType) {
    return {
        {"transaction_number", documentNumber(sqlQuote(sourceType), "e.id", "e.tenant_id")},
        {"receipt_number", documentNumber(sqlQuote(sourceType), "e.id", "e.tenant_id")},
        {"category", "e.category_name_snapshot"},
        {"description", "e.description"},
        {"reference", "e.reference"},
        {"payment_method", "lower(e.method)", Kind::Code, codes::paymentMethods()},
        {"status", "lower(e.status)", Kind::Code, codes::ledgerStatuses()},
        {"transaction_date", "e.transaction_date", Kind::Date},
        {"amount", "e.amount_minor", Kind::Minor},
        {"currency_code", "UPPER(e.currency_code)"},
    };
}

Dataset entryDataset(const char* name, const char* table) {
    Dataset d;
    d.name = name;
    d.from = std::string(table) + " e";
    d.tenantCondition = "e.tenant_id = ?";
    d.libraryCondition = "e.library_id IN ({libraries})";
    d.periodColumn = "e.transaction_date";
    d.periodIsDate = true;
    d.idSql = "e.id";
    d.amountColumn = "amount";
    d.currencyColumn = "currency_code";
    d.searchColumns = {"e.party_name", "e.reference", "e.description"};
    d.filters = {
        {"payment_method", "lower(e.method) = {value}", true},
        {"record_status", "lower(e.status) = {value}", true},
        {"category", "e.category_name_snapshot = {value}"},
    };
    d.figures = {{"amount", "Amount", sumInCurrency("amount", "\"status\" IN ('posted', 'recorded')"), Kind::Minor,
                  {"amount", "currency_code", "status"}}};
    d.defaultSort = {{"transaction_date", true}};
    return d;
}

Dataset donationsDataset() {
    Dataset d = entryDataset("account_donations", "account_donations");
    d.columns = entryColumns("donation");
    d.columns.insert(d.columns.end(), {
                                          {"donor", "e.party_name"},
                                          {"donation_kind", "lower(e.donation_kind)", Kind::Code,
                                           codes::donationKinds()},
                                          {"item_type", "e.item_type"},
                                          {"item_title", "e.item_title"},
                                          {"quantity", "e.quantity", Kind::Count},
                                      });
    d.filters.push_back({"donation_kind", "lower(e.donation_kind) = {value}", true});
    d.scopes = {
        {"donation_monetary", "lower(e.donation_kind) = 'monetary'", {}},
        {"donation_item", "lower(e.donation_kind) <> 'monetary'", {}},
    };
    return d;
}

Dataset expensesDataset() {
    Dataset d = entryDataset("account_expenses", "account_expenses");
    // An expense booked from a supplier bill carries its vendor and budget.
    d.from = "account_expenses e LEFT JOIN acquisition_documents xd ON xd.expense_id = e.id "
             "LEFT JOIN acquisition_budgets b ON b.id = xd.budget_id";
    d.columns = entryColumns("expense");
    d.columns.insert(d.columns.end(),
                     {
                         {"vendor", "e.party_name"},
                         {"receipt_attachment", "NULL"},
                         {"budget", "b.name"},
                         {"period_start", "b.period_start", Kind::Date},
                         {"period_end", "b.period_end", Kind::Date},
                         {"allocated_amount", "b.allocated_minor", Kind::Minor},
                         {"available_amount", "(b.allocated_minor - b.committed_minor - b.received_minor)", Kind::Minor},
                     });
    d.filters.push_back({"vendor_id", "xd.vendor_id = {value}"});
    d.filters.push_back({"budget_id", "xd.budget_id = {value}"});
    d.scopes = {{"expense_budget", "xd.budget_id IS NOT NULL", {}}};
    return d;
}

}  // namespace

std::string sumInCurrency(const std::string& column, const std::string& condition) {
    return "COALESCE(SUM(CASE WHEN \"currency_code\" = {currency}" + (condition.empty() ? "" : " AND " + condition) +
           " THEN " + ("\"" + column + "\"") + " END), 0)";
}

namespace codes {

const std::vector<std::string>& paymentMethods() {
    static const std::vector<std::string> list = {"cash",   "card",           "bank_transfer", "cheque",
                                                  "online", "mobile_banking", "upi",           "other"};
    return list;
}
const std::vector<std::string>& ledgerStatuses() {
    static const std::vector<std::string> list = {"posted", "recorded", "reversed", "cancelled"};
    return list;
}
const std::vector<std::string>& invoiceStatuses() {
    static const std::vector<std::string> list = {"unpaid", "partially_paid", "paid", "cancelled"};
    return list;
}
const std::vector<std::string>& directions() {
    static const std::vector<std::string> list = {"income", "expense", "adjustment"};
    return list;
}
const std::vector<std::string>& donationKinds() {
    static const std::vector<std::string> list = {"monetary", "item"};
    return list;
}
const std::vector<std::string>& visitorTypes() {
    static const std::vector<std::string> list = {"member", "guest"};
    return list;
}
const std::vector<std::string>& visitStatuses() {
    static const std::vector<std::string> list = {"inside", "completed"};
    return list;
}

}  // namespace codes

std::vector<Dataset> ledgerDatasets() {
    return {transactionsDataset(), invoicesDataset(), donationsDataset(), expensesDataset()};
}

}  // namespace shelvora::ReportDatasets::groups
