#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora {

class Clock;
class SqliteDatabase;
namespace sqlite {
class Connection;
}

// How other stores take money or issue financial documents as part of their own work. Each entry
// point writes only through the caller's open transaction (so the ledger rows commit or roll back
// with the caller's change), starts no transaction, raises no change counter and writes no audit
// entry: the caller does both after its own work. The responsible staff member is always the
// session's actor; without one the call is refused with "A responsible staff user is required.".
// Refusals throw StateError (a sentence for the screen) or std::invalid_argument; engine errors
// pass unchanged. Any of them must end the caller's transaction.
class AccountPostings {
public:
    AccountPostings(SqliteDatabase& database, std::shared_ptr<const Clock> clock);

    // Posts a collection: an invoice for the amount with its lines, a payment settling it, the
    // income transaction, their documents ("invoice", "payment_slip", "collection_receipt") and
    // events. payload: library_id, source_type, source_id (together the collection's identity),
    // amount_minor (> 0), currency_code, transaction_date ("YYYY-MM-DD"), description; optional
    // member_id, party_name, party_contact, category_id, category_name, line_items (records with
    // category_id, category_name, description, amount_minor; they must add up to the amount),
    // method (default "cash"), reference, notes.
    // Posting the same source again writes nothing and answers the same ids. Answers "invoice",
    // "payment", "transaction", "documents", "invoice_id", "invoice_number", "payment_id",
    // "transaction_id", "document_ids", "status", "paid_minor", "balance_minor".
    nlohmann::ordered_json recordAccountSourceCollectionInTransaction(sqlite::Connection& transaction,
                                                                      std::string_view tenantId,
                                                                      const nlohmann::ordered_json& payload);

    // Records an expense with its transaction, event and "expense_voucher". payload: library_id,
    // transaction_date, amount_minor (> 0), currency_code, description; optional category_id,
    // category_name (default "Interlibrary loans"), party_name, party_contact, method (default
    // "other"), reference, notes, source_type, source_id, idempotency_key. After the library
    // check, a key repeated in the same library answers the first expense and writes nothing; one
    // used in another library is refused. Answers {"item": the row}.
    nlohmann::ordered_json recordAccountExpenseInTransaction(sqlite::Connection& transaction,
                                                             std::string_view tenantId,
                                                             const nlohmann::ordered_json& payload);

    // Issues an "acquisition_bill" or "goods_receipt" for a row of the acquisitions store, numbered
    // prefix-milliseconds-start of the source id, with the caller's snapshot. A second document of
    // one type for one source is refused by the database. Answers the document row.
    nlohmann::ordered_json insertExternalFinancialDocumentInTransaction(
        sqlite::Connection& transaction, std::string_view tenantId, std::string_view libraryId,
        std::string_view documentType, std::string_view numberPrefix, std::string_view sourceId,
        const nlohmann::ordered_json& snapshot);

private:
    SqliteDatabase& _database;
    std::shared_ptr<const Clock> _clock;
};

}  // namespace shelvora
