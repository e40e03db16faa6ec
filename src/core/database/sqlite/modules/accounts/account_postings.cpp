#include "core/database/sqlite/modules/accounts/account_postings.h"

#include "core/database/sqlite/modules/accounts/account_access.h"
#include "core/database/sqlite/modules/accounts/invoice_payments.h"
#include "core/database/sqlite/modules/accounts/financial_document_settings.h"
#include "core/database/sqlite/modules/accounts/ledger_rows.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/clock.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

using namespace accounts;

namespace {

std::string requiredText(const Json& payload, std::string_view key) {
    auto value = nonBlank(payload, key);
    if (!value) throw StateError(std::string(key) + " is required.");
    return *value;
}

struct CollectionLine {
    sqlite::Value categoryId;
    sqlite::Value categoryName;
    sqlite::Value description;
    long long amount = 0;
};

// The payload's lines of a positive amount, else one line for the whole amount; they must add up
// to it.
std::vector<CollectionLine> collectionLines(const Json& payload, long long amount) {
    std::vector<CollectionLine> lines;
    long long sum = 0;
    if (payload.contains("line_items") && payload["line_items"].is_array()) {
        for (const auto& item : payload["line_items"]) {
            if (!item.is_object()) continue;
            const long long lineAmount = wholeNumber(item, "amount_minor", 0);
            if (lineAmount < 0) throw refusalError(RefusalCode::amounts_negative);
            if (lineAmount == 0) continue;
            lines.push_back({param(item, "category_id"), param(item, "category_name"), param(item, "description"),
                             lineAmount});
            sum = addMinor(sum, lineAmount);
        }
    }
    if (lines.empty()) {
        lines.push_back({param(payload, "category_id"), param(payload, "category_name"),
                         param(payload, "description"), amount});
        sum = amount;
    }
    if (sum != amount) throw refusalError(RefusalCode::invoice_lines_total_mismatch);
    return lines;
}

// Answers the invoice as issued, unpaid: its document and event show it so. With `paidAtOnce` the
// row itself goes in as the collection's payment leaves it (paid, no balance, its version counting
// that change), so the payment does not update it again and the open-charge indexes, which hold only
// invoices with a balance, never get an entry to take back out.
Json insertCollectionInvoice(LedgerScope& scope, const Json& payload, const std::string& library, long long amount,
                             const std::string& invoiceKey, bool paidAtOnce, const Json& settings) {
    const auto lines = collectionLines(payload, amount);
    Json invoice = Json::object();
    invoice["id"] = newId();
    invoice["tenant_id"] = scope.tenant;
    invoice["library_id"] = library;
    invoice["invoice_number"] = nextInvoiceNumber(scope);
    invoice["member_id"] = payload.value("member_id", Json(nullptr));
    invoice["party_name"] = nonBlank(payload, "party_name") ? Json(*text(payload, "party_name")) : Json("Library member");
    invoice["party_contact"] = payload.value("party_contact", Json(nullptr));
    invoice["invoice_date"] = payload.value("transaction_date", Json(nullptr));
    invoice["due_date"] = payload.value("transaction_date", Json(nullptr));
    const auto currency = text(payload, "currency_code");
    invoice["currency_code"] = currency ? Json(toUpperAscii(*currency)) : Json(nullptr);
    invoice["subtotal_minor"] = amount;
    invoice["charge_minor"] = 0;
    invoice["discount_minor"] = 0;
    invoice["total_minor"] = amount;
    invoice["paid_minor"] = 0;
    invoice["balance_minor"] = amount;
    invoice["status"] = "unpaid";
    for (const char* key : {"source_type", "source_id", "description", "notes", "reference"}) {
        invoice[key] = payload.value(key, Json(nullptr));
    }
    invoice["idempotency_key"] = invoiceKey;
    invoice["version"] = 1;
    invoice["created_by"] = scope.actor;
    invoice["updated_by"] = scope.actor;
    invoice["cancelled_by"] = nullptr;
    invoice["cancelled_at"] = nullptr;
    invoice["cancellation_reason"] = nullptr;
    invoice["created_at"] = scope.now;
    invoice["updated_at"] = scope.now;
    if (paidAtOnce) {
        Json paid = invoice;
        paid["paid_minor"] = amount;
        paid["balance_minor"] = 0;
        paid["status"] = "paid";
        paid["version"] = 2;
        insertRow(scope.db, "account_invoices", paid);
    } else {
        insertRow(scope.db, "account_invoices", invoice);
    }

    int order = 0;
    for (const auto& line : lines) {
        scope.db.execute(
            "INSERT INTO account_invoice_items (id, tenant_id, library_id, invoice_id, category_id, "
            "category_name_snapshot, description, quantity, unit_amount_minor, total_minor, sort_order, created_at, "
            "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?)",
            {newId(), scope.tenant, library, invoice["id"].get<std::string>(), line.categoryId, line.categoryName,
             line.description, line.amount, line.amount, order++, scope.now, scope.now});
    }
    Json snapshot = invoice;
    const Json contact = memberContactSnapshot(scope, text(payload, "member_id"));
    for (const auto& [key, value] : contact.items()) snapshot[key] = value;
    snapshot["document_settings"] = settings;
    insertDocument(scope, {library, "invoice", invoice["id"].get<std::string>(), snapshot, std::nullopt, std::nullopt});
    insertEvent(scope, library, "invoice", invoice["id"].get<std::string>(), "invoice_created", std::nullopt, invoice);
    return invoice;
}

}  // namespace

AccountPostings::AccountPostings(SqliteDatabase& database, std::shared_ptr<const Clock> clock)
    : _database(database), _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

Json AccountPostings::recordAccountSourceCollectionInTransaction(sqlite::Connection& transaction,
                                                                 std::string_view tenantId, const Json& payload) {
    LedgerScope scope = openScope(_database, transaction, *_clock, tenantId);
    const std::string library = requiredText(payload, "library_id");
    requireAccountLibrary(_database, library);
    const long long amount = wholeNumber(payload, "amount_minor", 0);
    if (amount < 1) throw refusalError(RefusalCode::collection_amount_not_positive);
    const std::string sourceType = requiredText(payload, "source_type");
    const std::string sourceId = requiredText(payload, "source_id");
    const std::string identity = "source:" + sourceType + ":" + sourceId;

    auto invoice = transaction.queryOne("SELECT * FROM account_invoices WHERE tenant_id = ? AND idempotency_key = ?",
                                        {scope.tenant, identity + ":invoice"});
    auto payment = transaction.queryOne("SELECT * FROM account_payments WHERE tenant_id = ? AND idempotency_key = ?",
                                        {scope.tenant, identity + ":payment"});
    const bool issuedAndPaidNow = !invoice && !payment;
    // The library's document settings, read once for the invoice and the receipt.
    const Json settings =
        invoice && payment ? Json(nullptr) : financialDocumentSettingsInTransaction(scope.db, scope.tenant, library);
    if (!invoice) {
        invoice = insertCollectionInvoice(scope, payload, library, amount, identity + ":invoice", issuedAndPaidNow, settings);
    }

    if (!payment) {
        PaymentRequest request;
        request.amountMinor = amount;
        request.paymentDate = param(payload, "transaction_date");
        request.method = nonBlank(payload, "method") ? param(payload, "method") : sqlite::Value("cash");
        request.reference = param(payload, "reference");
        request.notes = param(payload, "notes");
        request.idempotencyKey = identity + ":payment";
        request.transactionType = sourceType;
        request.description = param(payload, "description");
        request.category = param(payload, "category_name");
        request.party = param(payload, "party_name");
        request.currencyCode = toUpperAscii(text(payload, "currency_code").value_or(""));
        request.invoiceAmountsStored = issuedAndPaidNow;
        payment = recordInvoicePayment(scope, *invoice, request);
        Json receipt = *payment;
        receipt["invoice"] = *invoice;
        receipt["collection_source_type"] = sourceType;
        receipt["collection_source_id"] = sourceId;
        insertDocument(scope, {library, "payment", textOr(*payment, "id", ""), receipt, "collection_receipt",
                               textOr(settings, "collection_number_prefix", "COL")});
        insertEvent(scope, library, "payment", textOr(*payment, "id", ""), "payment_recorded", std::nullopt, *payment);
    }

    const std::string invoiceId = textOr(*invoice, "id", "");
    const std::string paymentId = textOr(*payment, "id", "");
    Json result = Json::object();
    result["invoice"] = *rowById(transaction, "account_invoices", scope.tenant, invoiceId);
    result["payment"] = std::move(*payment);
    const auto posted = transaction.queryOne(
        "SELECT * FROM account_transactions WHERE tenant_id = ? AND source_type = 'payment' AND source_id = ? "
        "ORDER BY rowid LIMIT 1",
        {scope.tenant, paymentId});
    result["transaction"] = posted ? *posted : Json(nullptr);
    std::vector<Json> documents;
    appendDocumentsOf(scope, "invoice", {invoiceId}, documents);
    appendDocumentsOf(scope, "payment", {paymentId}, documents);
    sortOldestFirst(documents);
    Json ids = Json::array();
    for (const auto& document : documents) ids.push_back(document["id"]);
    result["documents"] = std::move(documents);
    result["invoice_id"] = invoiceId;
    result["invoice_number"] = result["invoice"]["invoice_number"];
    result["payment_id"] = paymentId;
    result["transaction_id"] = posted ? (*posted)["id"] : Json(nullptr);
    result["document_ids"] = std::move(ids);
    for (const char* key : {"status", "paid_minor", "balance_minor"}) result[key] = result["invoice"][key];
    return result;
}

Json AccountPostings::recordAccountExpenseInTransaction(sqlite::Connection& transaction, std::string_view tenantId,
                                                        const Json& payload) {
    LedgerScope scope = openScope(_database, transaction, *_clock, tenantId);
    const std::string library = requiredText(payload, "library_id");
    requireAccountLibrary(_database, library);
    const std::string key = textOr(payload, "idempotency_key", "");
    if (auto existing = recordWithKey(scope, "account_expenses", key, library)) return Json{{"item", std::move(*existing)}};
    const long long amount = wholeNumber(payload, "amount_minor", 0);
    if (amount < 1) throw refusalError(RefusalCode::expense_amount_not_positive);

    Json expense = Json::object();
    expense["id"] = newId();
    expense["tenant_id"] = scope.tenant;
    expense["library_id"] = library;
    expense["transaction_date"] = payload.value("transaction_date", Json(nullptr));
    expense["category_id"] = payload.value("category_id", Json(nullptr));
    expense["category_name_snapshot"] = textOr(payload, "category_name", "Interlibrary loans");
    for (const char* column : {"party_name", "party_contact", "description"}) {
        expense[column] = payload.value(column, Json(nullptr));
    }
    expense["amount_minor"] = amount;
    const auto currency = text(payload, "currency_code");
    expense["currency_code"] = currency ? Json(toUpperAscii(*currency)) : Json(nullptr);
    expense["method"] = nonBlank(payload, "method") ? *text(payload, "method") : std::string("other");
    for (const char* column : {"reference", "notes", "source_type", "source_id"}) {
        expense[column] = payload.value(column, Json(nullptr));
    }
    stampRecordedEntry(scope, expense, key);
    insertRow(transaction, "account_expenses", expense);

    const std::string id = expense["id"].get<std::string>();
    insertTransaction(scope, {library, "expense", "expense", amount, currency.value_or(""),
                              param(payload, "transaction_date"), "expense", id, param(payload, "description"),
                              param(payload, "reference"), param(payload, "category_name"),
                              param(payload, "party_name")});
    const Json stored = *rowById(transaction, "account_expenses", scope.tenant, id);
    insertEvent(scope, library, "expense", id, "expense_created", std::nullopt, stored);
    insertDocument(scope, {library, "expense", id, stored, std::nullopt, std::nullopt});
    return Json{{"item", stored}};
}

Json AccountPostings::insertExternalFinancialDocumentInTransaction(sqlite::Connection& transaction,
                                                                   std::string_view tenantId,
                                                                   std::string_view libraryId,
                                                                   std::string_view documentType,
                                                                   std::string_view numberPrefix,
                                                                   std::string_view sourceId, const Json& snapshot) {
    if (documentType != "acquisition_bill" && documentType != "goods_receipt") {
        refuseArgument("documentType", "Unsupported external financial document type.", documentType);
    }
    LedgerScope scope = openScope(_database, transaction, *_clock, tenantId);
    requireAccountLibrary(_database, std::string(libraryId));
    const std::string type(documentType);
    return insertDocument(scope, {std::string(libraryId), type, std::string(sourceId),
                                  snapshot.is_object() ? snapshot : Json::object(), type, std::string(numberPrefix)});
}

}  // namespace shelvora
