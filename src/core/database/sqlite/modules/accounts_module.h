#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// The accounts ledger (accounts_module, db.accounts()) is split under modules/accounts/: access
// and scope (account_access: session organization and actor, library check), the shared writing
// steps (ledger_rows: documents with their numbers, transactions, events), records, payments,
// queries and document settings. Other stores post fees and expenses inside their own transaction
// through db.accounts().postings() (account_postings.h). Document numbers take the larger of now
// and the last issued millisecond + 1 per organization and type, so numbers made in one
// millisecond never collide. The printed texts and image references of financial documents are
// plain functions in core/printing/account_document.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/accounts/account_postings.h"
#include "core/database/sqlite/modules/accounts/ledger_list_query.h"

namespace shelvora {

class Clock;
class SqliteDatabase;

// The local accounts ledger: invoices with their lines and payments, donations, expenses, the
// ledger transactions they post, their numbered financial documents and events, and the document
// settings. Money is always an integer count of minor units.
//
// Every operation works in the session's organization (a call naming another one is refused), for
// the session's staff member (never an actor named in a payload; without one a write is refused
// with "A responsible staff user is required."), needs the permission key named below (full access
// holds every key) and, for a restricted staff member, a library they may use. Each write runs in
// one transaction together with its audit entry. Refusals throw StateError with the sentence the
// desk shows, or std::invalid_argument naming the argument ("Invalid argument (recordType): ...").
// Rows are string-keyed JSON objects with every column of their table.
class AccountsModule {
public:
    static constexpr std::string_view kViewPermission = "accounts.view";
    static constexpr std::string_view kInvoiceUpdatePermission = "accounts.invoice.update";
    static constexpr std::string_view kPaymentRecordPermission = "accounts.payment.record";
    static constexpr std::string_view kPaymentReversePermission = "accounts.payment.reverse";
    // The document settings carry the organization's identity (address, tax and registration
    // numbers, signatory), so saving them takes the organization's own key.
    static constexpr std::string_view kSettingsSavePermission = "organization.update";

    AccountsModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock);
    ~AccountsModule();

    // Postings of other stores inside their own transaction:
    // db.accounts().postings().recordAccountSourceCollectionInTransaction(transaction, ...).

    AccountPostings& postings() { return *_postings; }

    // --- Records ("invoice", "donation", "expense") ----------------------------------------------

    // Needs "accounts.<kind>.create". payload: library_id and currency_code (required),
    // idempotency_key (a key repeated in the same library answers the stored record and writes
    // nothing; one used in another library is refused), and for an
    // invoice member_id, party_name, party_contact, invoice_number (else "INV-" and the
    // milliseconds), invoice_date, due_date, description, notes, reference, source_type, source_id,
    // charge_minor, discount_minor, items (category_id, category_name, description, quantity,
    // unit_amount_minor); for a donation or expense transaction_date, category_id, category_name,
    // party_name, party_contact, description, amount_minor, method, reference, notes, source_type,
    // source_id, and for a donation donation_kind ("monetary" or "item"), item_type, item_title,
    // quantity. Negative amounts, quantities, charges and discounts are refused; a member_id must
    // name a member of a library the staff member may use, else "Member not found.".
    // Answers the AccountRecord; a repeated donation or expense answers {"item": row}.
    nlohmann::ordered_json createAccountRecord(std::string_view tenantId, std::string_view recordType,
                                               const nlohmann::ordered_json& payload);
    // Needs "accounts.view". {"item" (+ "responsible_staff"), "items" and "payments" (invoices),
    // "documents", "events"}. Refuses "Account record not found.".
    nlohmann::ordered_json getAccountRecord(std::string_view tenantId, std::string_view recordType,
                                            std::string_view id);
    // Needs "accounts.view". {"items", "total", "limit", "offset"}, newest first.
    nlohmann::ordered_json listAccountRecords(std::string_view tenantId, std::string_view recordType,
                                              const LedgerListQuery& query);
    // Needs "accounts.invoice.update". payload: version (the one the editor loaded), the invoice
    // fields and items as at creation (a field left out is cleared; member_id checked as at
    // creation). Refuses "An invoice cannot be
    // edited after payment or cancellation." and "This invoice was updated elsewhere. Reload and
    // try again.".
    nlohmann::ordered_json updateAccountInvoice(std::string_view tenantId, std::string_view invoiceId,
                                                const nlohmann::ordered_json& payload);
    // Needs "accounts.<kind>.cancel". Refuses "Account record cannot be cancelled." for a missing or
    // already cancelled record, and "Reverse the payments of this invoice before cancelling it."
    // while an invoice has money paid on it.
    nlohmann::ordered_json cancelAccountRecord(std::string_view tenantId, std::string_view recordType,
                                               std::string_view id, const std::optional<std::string>& reason);

    // --- Payments ------------------------------------------------------------------------------

    // Needs "accounts.payment.record". payload: amount_minor, payment_date, method, reference,
    // notes, idempotency_key (checked after the invoice: a key of this invoice answers its first
    // payment, one of another invoice is refused with "This payment key was already used for
    // another invoice."). Refuses "Invoice not found.", "This invoice is cancelled." and "Payment
    // must not exceed the invoice balance.". Answers {"item": payment}.
    nlohmann::ordered_json createAccountPayment(std::string_view tenantId, std::string_view invoiceId,
                                                const nlohmann::ordered_json& payload);
    // Needs "accounts.payment.reverse". Refuses "Payment cannot be reversed." (missing or already
    // reversed). Answers {"item": payment as reversed}.
    nlohmann::ordered_json reverseAccountPayment(std::string_view tenantId, std::string_view paymentId,
                                                 const std::string& reason);

    // --- Ledger views (need "accounts.view") ------------------------------------------------------
    // Date filters here and in listAccountRecords take "YYYY-MM-DD" only ("Date from must be a
    // valid date.", "Date to must be a valid date."); blank filters nothing.

    nlohmann::ordered_json listAccountTransactions(std::string_view tenantId, const LedgerListQuery& query);
    // {"totalIncomeMinor", "totalExpenseMinor", "netBalanceMinor", "amountDueMinor",
    // "incomeBreakdown", "expenseBreakdown", "recentTransactions", "currencyCode"}.
    nlohmann::ordered_json getAccountsSummary(std::string_view tenantId, const std::optional<std::string>& dateFrom,
                                              const std::optional<std::string>& dateTo,
                                              const std::optional<std::string>& libraryId);

    // --- Financial document settings and regeneration ------------------------------------------

    // Needs "accounts.view". The scope's stored record, else the defaults.
    nlohmann::ordered_json getFinancialDocumentSettings(std::string_view tenantId,
                                                        const std::optional<std::string>& libraryId);
    // Needs "organization.update". values: the setting keys, library_id (blank: the organization)
    // and the columns of a record read before (which the store sets itself); any other key is
    // refused. Answers the record as stored.
    nlohmann::ordered_json saveFinancialDocumentSettings(std::string_view tenantId,
                                                         const nlohmann::ordered_json& values);
    // Needs "accounts.view". {"document": row + "snapshot" + "financial_state"}; refuses "Account
    // document not found.".
    nlohmann::ordered_json regenerateAccountDocument(std::string_view tenantId, std::string_view documentId);

private:
    SqliteDatabase& _database;
    std::shared_ptr<const Clock> _clock;
    std::unique_ptr<AccountPostings> _postings;
};

}  // namespace shelvora
