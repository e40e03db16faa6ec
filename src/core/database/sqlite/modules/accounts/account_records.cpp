#include "core/database/sqlite/modules/accounts/account_records.h"

#include "core/database/sqlite/modules/accounts/financial_document_settings.h"
#include "core/database/sqlite/modules/accounts/ledger_rows.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::accounts {
namespace {

constexpr const char* kTitleRefused = "A material title between 1 and 500 characters is required.";

std::string requireScopeValue(const Json& payload, std::string_view key) {
    auto value = nonBlank(payload, key);
    if (!value) throw StateError(std::string(key) + " is required.");
    return *value;
}

size_t codePoints(std::string_view text) {
    size_t count = 0;
    for (const unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

long long nonNegative(const Json& map, std::string_view key, long long fallback) {
    const long long value = wholeNumber(map, key, fallback);
    if (value < 0) throw StateError(kNegativeRefused);
    return value;
}

// An invoice's lines and totals, checked before anything is written.
struct InvoiceTotals {
    Json lines = Json::array();
    long long subtotal = 0;
    long long charge = 0;
    long long discount = 0;
    long long total = 0;
};

InvoiceTotals invoiceTotals(const Json& payload) {
    InvoiceTotals totals;
    if (payload.contains("items") && payload["items"].is_array()) {
        for (const auto& item : payload["items"]) {
            if (!item.is_object()) continue;
            const long long quantity = nonNegative(item, "quantity", 1);
            const long long unit = nonNegative(item, "unit_amount_minor", 0);
            const long long lineTotal = multiplyMinor(quantity, unit);
            Json line = Json::object();
            line["category_id"] = item.value("category_id", Json(nullptr));
            line["category_name_snapshot"] =
                text(item, "category_name") ? item["category_name"] : item.value("category_name_snapshot", Json(nullptr));
            line["description"] = item.value("description", Json(nullptr));
            line["quantity"] = quantity;
            line["unit_amount_minor"] = unit;
            line["total_minor"] = lineTotal;
            totals.lines.push_back(std::move(line));
            totals.subtotal = addMinor(totals.subtotal, lineTotal);
        }
    }
    if (totals.lines.empty()) throw refusalError(RefusalCode::invoice_items_required);
    totals.charge = nonNegative(payload, "charge_minor", 0);
    totals.discount = nonNegative(payload, "discount_minor", 0);
    totals.total = addMinor(totals.subtotal, totals.charge) - totals.discount;
    if (totals.total < 0) throw refusalError(RefusalCode::invoice_total_negative);
    return totals;
}

void insertInvoiceLines(LedgerScope& scope, const std::string& invoiceId, const std::string& library,
                        const Json& lines) {
    long long order = 0;
    for (const auto& line : lines) {
        Json row = Json::object();
        row["id"] = newId();
        row["tenant_id"] = scope.tenant;
        row["library_id"] = library;
        row["invoice_id"] = invoiceId;
        for (const auto& [key, value] : line.items()) row[key] = value;
        row["sort_order"] = order++;
        row["created_at"] = scope.now;
        row["updated_at"] = scope.now;
        insertRow(scope.db, "account_invoice_items", row);
    }
}

std::pair<Json, bool> createInvoice(LedgerScope& scope, const Json& payload, const std::string& library) {
    requireAccountMember(scope, text(payload, "member_id"));
    const std::string key = textOr(payload, "idempotency_key", "");
    if (const auto existing = recordWithKey(scope, "account_invoices", key, library)) {
        return {getAccountRecord(scope, "invoice", textOr(*existing, "id", "")), false};
    }
    const InvoiceTotals totals = invoiceTotals(payload);
    Json invoice = Json::object();
    invoice["id"] = newId();
    invoice["tenant_id"] = scope.tenant;
    invoice["library_id"] = library;
    const auto givenNumber = nonBlank(payload, "invoice_number");
    invoice["invoice_number"] = givenNumber ? *givenNumber : nextInvoiceNumber(scope);
    for (const char* column : {"member_id", "party_name", "party_contact", "invoice_date", "due_date"}) {
        invoice[column] = payload.value(column, Json(nullptr));
    }
    invoice["currency_code"] = toUpperAscii(textOr(payload, "currency_code", ""));
    invoice["subtotal_minor"] = totals.subtotal;
    invoice["charge_minor"] = totals.charge;
    invoice["discount_minor"] = totals.discount;
    invoice["total_minor"] = totals.total;
    invoice["paid_minor"] = 0;
    invoice["balance_minor"] = totals.total;
    invoice["status"] = totals.total == 0 ? "paid" : "unpaid";
    for (const char* column : {"source_type", "source_id", "description", "notes", "reference"}) {
        invoice[column] = payload.value(column, Json(nullptr));
    }
    invoice["idempotency_key"] = key.empty() ? Json(nullptr) : Json(key);
    invoice["version"] = 1;
    invoice["created_by"] = scope.actor;
    invoice["updated_by"] = scope.actor;
    invoice["created_at"] = scope.now;
    invoice["updated_at"] = scope.now;
    insertRow(scope.db, "account_invoices", invoice);
    const std::string id = invoice["id"].get<std::string>();
    insertInvoiceLines(scope, id, library, totals.lines);
    insertEvent(scope, library, "invoice", id, "invoice_created", std::nullopt, invoice);

    Json snapshot = invoice;
    const Json contact = memberContactSnapshot(scope, text(payload, "member_id"));
    for (const auto& [k, value] : contact.items()) snapshot[k] = value;
    snapshot["items"] = totals.lines;
    snapshot["document_settings"] = financialDocumentSettingsInTransaction(scope.db, scope.tenant, library);
    insertDocument(scope, {library, "invoice", id, snapshot, std::nullopt, std::nullopt});
    return {getAccountRecord(scope, "invoice", id), true};
}

// A donation's item details; refusals as the desk shows them.
void checkItemDonation(const Json& payload) {
    if (trim(textOr(payload, "item_type", "")).empty()) throw refusalError(RefusalCode::account_item_type_required);
    if (payload.contains("item_title")) {
        const Json& title = payload["item_title"];
        if (!title.is_string() || isBlank(title.get<std::string>()) || codePoints(title.get<std::string>()) > 500) {
            throw refusalError(RefusalCode::material_title_required);
        }
    }
    const long long quantity = wholeNumber(payload, "quantity", 0);
    if (quantity < 1 || quantity > 10000) throw refusalError(RefusalCode::account_quantity_out_of_range);
}

std::pair<Json, bool> createEntry(LedgerScope& scope, std::string_view kind, const Json& payload,
                                  const std::string& library) {
    const std::string table(recordTable(kind));
    const std::string key = textOr(payload, "idempotency_key", "");
    if (auto existing = recordWithKey(scope, table, key, library)) return {Json{{"item", std::move(*existing)}}, false};
    const bool donation = kind == "donation";
    const long long amount = wholeNumber(payload, "amount_minor", 0);
    const std::string donationKind = donation ? textOr(payload, "donation_kind", "monetary") : "";
    const bool itemDonation = donationKind == "item";
    if (amount < 0) throw StateError(kNegativeRefused);
    if (amount < 1 && !itemDonation) throw refusalError(RefusalCode::amount_not_positive);
    if (itemDonation) checkItemDonation(payload);
    if (donation && wholeNumber(payload, "quantity", 0) < 0) throw StateError(kNegativeRefused);

    Json row = Json::object();
    row["id"] = newId();
    row["tenant_id"] = scope.tenant;
    row["library_id"] = library;
    row["transaction_date"] = payload.value("transaction_date", Json(nullptr));
    row["category_id"] = payload.value("category_id", Json(nullptr));
    auto category = text(payload, "category_name");
    if (!category) category = text(payload, "category_name_snapshot");
    row["category_name_snapshot"] = category ? *category : std::string(donation ? "Donation" : "Expense");
    for (const char* column : {"party_name", "party_contact", "description"}) {
        row[column] = payload.value(column, Json(nullptr));
    }
    row["amount_minor"] = amount;
    if (donation) {
        row["donation_kind"] = donationKind;
        row["item_type"] = payload.value("item_type", Json(nullptr));
        row["item_title"] = itemDonation && payload.contains("item_title") ? Json(trim(textOr(payload, "item_title", "")))
                                                                           : Json(nullptr);
        row["quantity"] = payload.contains("quantity") && !payload["quantity"].is_null()
                              ? Json(wholeNumber(payload, "quantity", 0))
                              : Json(nullptr);
    }
    row["currency_code"] = toUpperAscii(textOr(payload, "currency_code", ""));
    for (const char* column : {"method", "reference", "notes", "source_type", "source_id"}) {
        row[column] = payload.value(column, Json(nullptr));
    }
    stampRecordedEntry(scope, row, key);
    insertRow(scope.db, table, row);

    const std::string id = row["id"].get<std::string>();
    if (!itemDonation) {
        insertTransaction(scope, {library, std::string(kind), donation ? "income" : "expense", amount,
                                  row["currency_code"].get<std::string>(), param(payload, "transaction_date"),
                                  std::string(kind), id, param(payload, "description"), param(payload, "reference"),
                                  category ? sqlite::Value(*category) : sqlite::Value(), param(payload, "party_name")});
    }
    insertEvent(scope, library, kind, id, std::string(kind) + "_created", std::nullopt, row);
    insertDocument(scope, {library, std::string(kind), id, row, std::nullopt, std::nullopt});
    return {getAccountRecord(scope, kind, id), true};
}

}  // namespace

std::pair<Json, bool> createAccountRecord(LedgerScope& scope, std::string_view recordType, const Json& payload) {
    const std::string library = requireScopeValue(payload, "library_id");
    requireScopeValue(payload, "currency_code");
    requireAccountLibrary(scope.database, library);
    if (recordType == "invoice") return createInvoice(scope, payload, library);
    recordTable(recordType);
    return createEntry(scope, recordType, payload, library);
}

Json updateAccountInvoice(LedgerScope& scope, std::string_view invoiceId, const Json& payload) {
    const Json current = getAccountRecord(scope, "invoice", invoiceId)["item"];
    const std::string status = textOr(current, "status", "");
    if (status == "paid" || status == "cancelled" || wholeNumber(current, "paid_minor", 0) > 0) {
        throw refusalError(RefusalCode::invoice_locked);
    }
    const long long version = wholeNumber(current, "version", 0);
    const auto given = payload.is_object() && payload.contains("version") && !payload["version"].is_null()
                           ? std::optional<long long>(wholeNumber(payload, "version", 0))
                           : std::nullopt;
    constexpr const char* kStale = "This invoice was updated elsewhere. Reload and try again.";
    if (!given || *given != version) throw refusalError(RefusalCode::invoice_changed_elsewhere);
    const InvoiceTotals totals = invoiceTotals(payload);
    requireAccountMember(scope, text(payload, "member_id"));
    const std::string id(invoiceId);
    const std::string library = textOr(current, "library_id", "");

    scope.db.execute(
        "UPDATE account_invoices SET member_id = ?, party_name = ?, party_contact = ?, invoice_date = ?, due_date = ?, "
        "description = ?, notes = ?, reference = ?, subtotal_minor = ?, charge_minor = ?, discount_minor = ?, "
        "total_minor = ?, balance_minor = ?, status = ?, updated_by = ?, version = version + 1, updated_at = ? "
        "WHERE id = ? AND tenant_id = ? AND version = ? AND paid_minor = 0 AND status NOT IN ('paid', 'cancelled')",
        {param(payload, "member_id"), param(payload, "party_name"), param(payload, "party_contact"),
         param(payload, "invoice_date"), param(payload, "due_date"), param(payload, "description"),
         param(payload, "notes"), param(payload, "reference"), totals.subtotal, totals.charge, totals.discount,
         totals.total, totals.total, totals.total == 0 ? "paid" : "unpaid", scope.actor, scope.now, id, scope.tenant,
         version});
    if (scope.db.changes() != 1) throw refusalError(RefusalCode::invoice_changed_elsewhere);
    scope.db.execute("DELETE FROM account_invoice_items WHERE invoice_id = ? AND tenant_id = ?", {id, scope.tenant});
    insertInvoiceLines(scope, id, library, totals.lines);
    insertEvent(scope, library, "invoice", id, "invoice_updated");
    return getAccountRecord(scope, "invoice", id);
}

Json cancelAccountRecord(LedgerScope& scope, std::string_view recordType, std::string_view id,
                         const std::optional<std::string>& reason) {
    const std::string table(recordTable(recordType));
    const std::string recordId(id);
    const bool invoice = recordType == "invoice";
    if (const auto existing = rowById(scope.db, table, scope.tenant, recordId)) {
        requireAccountLibrary(scope.database, text(*existing, "library_id"));
        // Money taken on an invoice is given back by reversing it, so the ledger keeps the refund.
        if (invoice && textOr(*existing, "status", "") != "cancelled" && wholeNumber(*existing, "paid_minor", 0) != 0) {
            throw refusalError(RefusalCode::invoice_payments_reverse_first);
        }
    }
    scope.db.execute("UPDATE " + table +
                         " SET status = 'cancelled', cancelled_by = ?, cancelled_at = ?, cancellation_reason = ?, "
                         "updated_by = ?, updated_at = ? WHERE id = ? AND tenant_id = ? AND status <> 'cancelled'" +
                         (invoice ? " AND COALESCE(paid_minor, 0) = 0" : ""),
                     {scope.actor, scope.now, sqlite::Value(reason), scope.actor, scope.now, recordId, scope.tenant});
    if (scope.db.changes() != 1) throw refusalError(RefusalCode::account_record_not_cancellable);
    const Json row = *rowById(scope.db, table, scope.tenant, recordId);
    const std::string kind(recordType);
    insertEvent(scope, textOr(row, "library_id", ""), kind, recordId, kind + "_cancelled", reason, row);
    scope.db.execute(
        "UPDATE account_transactions SET status = 'cancelled', updated_at = ? "
        "WHERE tenant_id = ? AND source_type = ? AND source_id = ?",
        {scope.now, scope.tenant, kind, recordId});
    return getAccountRecord(scope, recordType, recordId);
}

}  // namespace shelvora::accounts
