#include "core/database/sqlite/modules/accounts/invoice_payments.h"

#include "core/database/sqlite/modules/accounts/financial_document_settings.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/accounts/ledger_rows.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::accounts {
namespace {

constexpr const char* kBalanceRefused = "Payment must not exceed the invoice balance.";
constexpr const char* kChangedRefused = "This invoice was updated elsewhere. Reload and try again.";

long long integer(const Json& row, const char* column) {
    const auto& value = row.at(column);
    return value.is_number_integer() ? value.get<long long>() : 0;
}

// Sets the invoice's paid amount, balance and status under the version the caller read. A
// cancelled invoice stays cancelled: the amounts never re-open it.
void updateInvoiceAmounts(LedgerScope& scope, const Json& invoice, long long paid, long long balance,
                          std::string_view status) {
    scope.db.execute(
        "UPDATE account_invoices SET paid_minor = ?, balance_minor = ?, "
        "status = CASE WHEN status = 'cancelled' THEN status ELSE ? END, updated_by = ?, "
        "version = version + 1, updated_at = ? WHERE id = ? AND tenant_id = ? AND version = ?",
        {paid, balance, std::string(status), scope.actor, scope.now, textOr(invoice, "id", ""), scope.tenant,
         integer(invoice, "version")});
    if (scope.db.changes() != 1) throw StateError(kChangedRefused);
}

}  // namespace

Json recordInvoicePayment(LedgerScope& scope, const Json& invoice, const PaymentRequest& request) {
    if (textOr(invoice, "status", "") == "cancelled") throw refusalError(RefusalCode::invoice_cancelled);
    const long long balance = integer(invoice, "balance_minor");
    if (request.amountMinor <= 0 || request.amountMinor > balance) throw refusalError(RefusalCode::payment_exceeds_balance);
    const std::string library = textOr(invoice, "library_id", "");
    const std::string paymentId = newId();
    scope.db.execute(
        "INSERT INTO account_payments (id, tenant_id, library_id, invoice_id, payment_date, amount_minor, "
        "currency_code, method, reference, notes, status, idempotency_key, received_by, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'recorded', ?, ?, ?, ?)",
        {paymentId, scope.tenant, library, textOr(invoice, "id", ""), request.paymentDate, request.amountMinor,
         request.currencyCode, request.method, request.reference, request.notes, request.idempotencyKey, scope.actor,
         scope.now, scope.now});
    const long long remaining = balance - request.amountMinor;
    if (!request.invoiceAmountsStored) {
        updateInvoiceAmounts(scope, invoice, addMinor(integer(invoice, "paid_minor"), request.amountMinor), remaining,
                             remaining == 0 ? "paid" : "partially_paid");
    }
    insertTransaction(scope, {library, request.transactionType, "income", request.amountMinor, request.currencyCode,
                              request.paymentDate, "payment", paymentId, request.description, request.reference,
                              request.category, request.party});
    Json payment = *rowById(scope.db, "account_payments", scope.tenant, paymentId);
    Json slip = payment;
    slip["invoice"] = invoice;
    insertDocument(scope, {library, "payment", paymentId, slip, std::nullopt, std::nullopt});
    return payment;
}

std::pair<Json, bool> createAccountPayment(LedgerScope& scope, std::string_view invoiceId, const Json& payload) {
    const auto invoice = rowById(scope.db, "account_invoices", scope.tenant, invoiceId);
    if (!invoice) throw refusalError(RefusalCode::invoice_not_found);
    requireAccountLibrary(scope.database, text(*invoice, "library_id"));
    // A retry key answers only for the invoice it was first used on.
    const std::string key = textOr(payload, "idempotency_key", "");
    if (!key.empty()) {
        if (auto existing = scope.db.queryOne(
                "SELECT * FROM account_payments WHERE tenant_id = ? AND idempotency_key = ?", {scope.tenant, key})) {
            if (textOr(*existing, "invoice_id", "") != textOr(*invoice, "id", "")) {
                throw refusalError(RefusalCode::payment_key_used_elsewhere);
            }
            return {Json{{"item", std::move(*existing)}}, false};
        }
    }

    // Checked before any SQL: a missing date is the caller's sentence, not the engine's.
    if (!text_shape::isIsoDateShape(trim(textOr(payload, "payment_date", "")))) {
        throw refusalError(RefusalCode::payment_date_invalid);
    }
    PaymentRequest request;
    request.amountMinor = wholeNumber(payload, "amount_minor", 0);
    request.paymentDate = param(payload, "payment_date");
    request.method = param(payload, "method");
    request.reference = param(payload, "reference");
    request.notes = param(payload, "notes");
    request.idempotencyKey = key.empty() ? sqlite::Value() : sqlite::Value(key);
    request.currencyCode = textOr(*invoice, "currency_code", "");
    request.description = "Payment for " + textOr(*invoice, "invoice_number", "");
    request.category = scope.db.queryValue(
        "SELECT category_name_snapshot FROM account_invoice_items WHERE invoice_id = ? ORDER BY sort_order LIMIT 1",
        {std::string(invoiceId)}).value_or(sqlite::Value());
    request.party = param(*invoice, "party_name");
    Json payment = recordInvoicePayment(scope, *invoice, request);
    insertEvent(scope, textOr(*invoice, "library_id", ""), "payment", textOr(payment, "id", ""), "payment_recorded");
    return {Json{{"item", payment}}, true};
}

Json reverseAccountPayment(LedgerScope& scope, std::string_view paymentId, const std::string& reason) {
    const std::string id(paymentId);
    // The reversal and its credit note are dated with the organization's day, not UTC's.
    const std::string today = collection::organizationDateOf(scope.db, scope.now);
    auto payment = rowById(scope.db, "account_payments", scope.tenant, id);
    if (!payment || textOr(*payment, "status", "") != "recorded") throw refusalError(RefusalCode::payment_not_reversible);
    const std::string library = textOr(*payment, "library_id", "");
    requireAccountLibrary(scope.database, library);
    const auto invoice = rowById(scope.db, "account_invoices", scope.tenant, textOr(*payment, "invoice_id", ""));
    if (!invoice) throw refusalError(RefusalCode::payment_not_reversible);
    const long long amount = integer(*payment, "amount_minor");
    const long long paid = integer(*invoice, "paid_minor");

    // Only the one call that still finds the payment recorded reverses it.
    scope.db.execute(
        "UPDATE account_payments SET status = 'reversed', reversed_by = ?, reversed_at = ?, reversal_reason = ?, "
        "updated_at = ? WHERE id = ? AND tenant_id = ? AND status = 'recorded'",
        {scope.actor, scope.now, reason, scope.now, id, scope.tenant});
    if (scope.db.changes() != 1) throw refusalError(RefusalCode::payment_not_reversible);
    const long long stillPaid = paid - amount;
    updateInvoiceAmounts(scope, *invoice, stillPaid, integer(*invoice, "total_minor") - stillPaid,
                         stillPaid == 0 ? "unpaid" : "partially_paid");
    // The payment's income stays posted and the refund is posted as an expense of the reversal's
    // day: each movement counts once, and the net falls by exactly the refund.
    insertTransaction(scope, {library, "payment_reversal", "expense", amount, textOr(*payment, "currency_code", ""),
                              today, "payment_reversal", id, "Payment reversal: " + reason,
                              param(*payment, "reference"), sqlite::Value(), sqlite::Value()});
    insertEvent(scope, library, "payment", id, "payment_reversed", reason);

    const Json settings = financialDocumentSettingsInTransaction(scope.db, scope.tenant, library);
    const std::string type =
        textOr(settings, "reversal_document_mode", "") == "reversal_receipt" ? "reversal_receipt" : "credit_note";
    Json snapshot = *payment;
    snapshot["status"] = "reversed";
    snapshot["invoice"] = *invoice;
    snapshot["reversal_reason"] = reason;
    snapshot["transaction_date"] = today;
    insertDocument(scope, {library, "payment", id, snapshot, type, textOr(settings, "refund_number_prefix", "CRN")});

    Json item = *payment;
    item["status"] = "reversed";
    item["reversal_reason"] = reason;
    return Json{{"item", item}};
}

}  // namespace shelvora::accounts
