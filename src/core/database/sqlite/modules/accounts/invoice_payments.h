#pragma once

#include <string>
#include <utility>
#include <string_view>

#include "core/database/sqlite/modules/accounts/account_access.h"
#include "core/database/sqlite/modules/accounts/account_values.h"

// Payments against invoices and their reversal. Every step runs on the scope's transaction; the
// invoice row changes only under its version, so a balance read and the update that follows it
// can never be split by another writer.
namespace shelvora::accounts {

struct PaymentRequest {
    long long amountMinor = 0;
    sqlite::Value paymentDate;
    sqlite::Value method;
    sqlite::Value reference;
    sqlite::Value notes;
    sqlite::Value idempotencyKey;
    std::string currencyCode;
    // The ledger transaction the payment posts.
    std::string transactionType = "payment";
    sqlite::Value description;
    sqlite::Value category;
    sqlite::Value party;
    // The invoice went in already carrying this payment's amounts (a collection issued and paid in
    // one write), so its row is not written a second time.
    bool invoiceAmountsStored = false;
};

// Records a payment on the invoice (as read by the caller): refuses "This invoice is cancelled."
// and "Payment must not exceed the invoice balance." for an amount that is not positive or above
// the balance, inserts the payment,
// raises paid and lowers the balance, posts the income transaction and issues the
// "payment_slip" (its snapshot shows the invoice before the payment). Answers the payment row.
Json recordInvoicePayment(LedgerScope& scope, const Json& invoice, const PaymentRequest& request);

// The accounts desk's payment: payload amount_minor, payment_date, method, reference, notes,
// idempotency_key. The invoice and library checks come first; then a key already used on this
// invoice answers its first payment, and one used on another invoice is refused with "This payment
// key was already used for another invoice.". Answers {"item": payment} and whether it was written.
std::pair<Json, bool> createAccountPayment(LedgerScope& scope, std::string_view invoiceId, const Json& payload);

// Reverses a recorded payment once: the payment becomes "reversed", the invoice's paid amount
// falls back (a cancelled invoice keeps its status), a "payment_reversal" expense is posted next
// to the payment's income, which stays posted, and a credit note (or reversal receipt, by the
// settings) is issued. Refuses "Payment cannot be reversed." for a missing or already reversed
// payment.
Json reverseAccountPayment(LedgerScope& scope, std::string_view paymentId, const std::string& reason);

}  // namespace shelvora::accounts
