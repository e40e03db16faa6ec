#include "core/database/sqlite/modules/accounts/ledger_rows.h"

#include <algorithm>

#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::accounts {
namespace {

constexpr int kMillisDigits = 13;

// The last millisecond part of numbers "<prefix><13 digits><rest>" in the organization. The
// range keeps the index's order; the pattern skips numbers of another shape (a desk's own).
long long lastIssuedMillis(sqlite::Connection& db, std::string_view table, std::string_view column,
                           std::string_view typeColumn, std::string_view kind, const std::string& tenant,
                           const std::string& prefix, bool withSuffix) {
    std::string glob;
    for (int i = 0; i < kMillisDigits; ++i) glob += "[0-9]";
    glob += withSuffix ? "-*" : "";
    const std::string col = sqlite::quoteIdentifier(column);
    std::string sql = "SELECT " + col + " FROM " + sqlite::quoteIdentifier(table) + " WHERE tenant_id = ?";
    sqlite::Params params{tenant};
    if (!typeColumn.empty()) {
        sql += " AND " + sqlite::quoteIdentifier(typeColumn) + " = ?";
        params.emplace_back(std::string(kind));
    }
    // Every text that starts with the prefix sorts at or after it and before prefix + U+FFFF.
    sql += " AND " + col + " >= ? AND " + col + " < ? AND substr(" + col + ", ?) GLOB ? ORDER BY " + col +
           " DESC LIMIT 1";
    params.emplace_back(prefix);
    params.emplace_back(prefix + "\xEF\xBF\xBF");
    params.emplace_back(static_cast<long long>(prefix.size() + 1));
    params.emplace_back(glob);
    const auto last = db.queryValue(sql, params);
    if (!last || last->isNull()) return 0;
    const std::string number = std::get<std::string>(last->storage());
    return std::stoll(number.substr(prefix.size(), kMillisDigits));
}

std::string sourceStart(std::string_view sourceId) { return std::string(sourceId.substr(0, 8)); }

}  // namespace

long long nextNumberMillis(LedgerScope& scope, std::string_view kind, std::string_view prefix) {
    const bool invoice = kind == "invoice";
    const long long last =
        invoice ? lastIssuedMillis(scope.db, "account_invoices", "invoice_number", "", kind, scope.tenant,
                                   std::string(prefix), false)
                : lastIssuedMillis(scope.db, "account_documents", "document_number", "document_type", kind,
                                   scope.tenant, std::string(prefix) + "-", true);
    return std::max(scope.nowMs, last + 1);
}

void stampRecordedEntry(LedgerScope& scope, Json& row, const std::string& idempotencyKey) {
    row["idempotency_key"] = idempotencyKey.empty() ? Json(nullptr) : Json(idempotencyKey);
    row["status"] = "recorded";
    row["version"] = 1;
    row["created_by"] = scope.actor;
    row["updated_by"] = scope.actor;
    row["created_at"] = scope.now;
    row["updated_at"] = scope.now;
}

std::optional<Json> recordWithKey(LedgerScope& scope, std::string_view table, const std::string& key,
                                  const std::string& libraryId) {
    if (key.empty()) return std::nullopt;
    auto row = scope.db.queryOne("SELECT * FROM " + sqlite::quoteIdentifier(table) +
                                     " WHERE tenant_id = ? AND idempotency_key = ?",
                                 {scope.tenant, key});
    if (row && textOr(*row, "library_id", "") != libraryId) {
        throw refusalError(RefusalCode::record_key_used_elsewhere);
    }
    return row;
}

std::string nextInvoiceNumber(LedgerScope& scope) {
    return "INV-" + std::to_string(nextNumberMillis(scope, "invoice", "INV-"));
}

Json insertDocument(LedgerScope& scope, const DocumentRequest& request) {
    const std::string& source = request.sourceType;
    std::string type = request.documentType.value_or("");
    if (type.empty()) {
        type = source == "payment"    ? "payment_slip"
               : source == "donation" ? "donation_acknowledgement"
               : source == "expense"  ? "expense_voucher"
                                      : source;
    }
    std::string number;
    if (source == "invoice" && !request.documentType) {
        number = textOr(request.snapshot, "invoice_number", request.sourceId);
    } else {
        const std::string prefix = request.numberPrefix ? *request.numberPrefix
                                   : source == "payment"  ? "PAY"
                                   : source == "donation" ? "DON"
                                   : source == "expense"  ? "EXP"
                                                          : "DOC";
        number = prefix + "-" + std::to_string(nextNumberMillis(scope, type, prefix)) + "-" +
                 sourceStart(request.sourceId);
    }
    Json row = Json::object();
    row["id"] = newId();
    row["tenant_id"] = scope.tenant;
    row["library_id"] = request.libraryId;
    row["document_type"] = type;
    row["document_number"] = number;
    row["source_type"] = source;
    row["source_id"] = request.sourceId;
    row["template_key"] = "financial_standard";
    row["template_version"] = 2;
    row["snapshot_json"] = request.snapshot.dump();
    row["generated_by"] = scope.actor;
    row["generated_at"] = scope.now;
    row["last_regenerated_by"] = nullptr;
    row["last_regenerated_at"] = nullptr;
    row["created_at"] = scope.now;
    row["updated_at"] = scope.now;
    insertRow(scope.db, "account_documents", row);
    return row;
}

void insertTransaction(LedgerScope& scope, const TransactionEntry& entry) {
    scope.db.execute(
        "INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, amount_minor, "
        "currency_code, transaction_date, category_name_snapshot, party_name_snapshot, source_type, source_id, "
        "description, reference, status, responsible_by, occurred_at, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'posted', ?, ?, ?, ?)",
        {newId(), scope.tenant, entry.libraryId, entry.type, entry.direction, entry.amountMinor,
         toUpperAscii(entry.currencyCode), entry.transactionDate, entry.category, entry.party, entry.sourceType,
         entry.sourceId, entry.description, entry.reference, scope.actor, scope.now, scope.now, scope.now});
}

void insertEvent(LedgerScope& scope, std::string_view libraryId, std::string_view sourceType,
                 std::string_view sourceId, std::string_view eventType, const std::optional<std::string>& reason,
                 const std::optional<Json>& after) {
    scope.db.execute(
        "INSERT INTO account_events (id, tenant_id, library_id, event_type, source_type, source_id, responsible_by, "
        "reason, after_json, occurred_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {newId(), scope.tenant, std::string(libraryId), std::string(eventType), std::string(sourceType),
         std::string(sourceId), scope.actor, sqlite::Value(reason),
         after ? sqlite::Value(after->dump()) : sqlite::Value(), scope.now, scope.now, scope.now});
}

Json memberContactSnapshot(LedgerScope& scope, const std::optional<std::string>& memberId) {
    Json contact = Json::object();
    if (!memberId || isBlank(*memberId)) return contact;
    const auto member = scope.db.queryOne(
        "SELECT m.email, m.dialing_code, m.phone, u.address AS user_address, "
        "(SELECT display_value FROM member_field_values f WHERE f.member_id = m.id AND f.field_key = 'address') "
        "AS field_address FROM members m LEFT JOIN users u ON u.id = m.user_id "
        "WHERE m.tenant_id = ? AND m.id = ? LIMIT 1",
        {scope.tenant, *memberId});
    if (!member) return contact;
    std::string address = trim(textOr(*member, "field_address", ""));
    if (address.empty()) address = trim(textOr(*member, "user_address", ""));
    std::string phone;
    for (const char* part : {"dialing_code", "phone"}) {
        const std::string value = trim(textOr(*member, part, ""));
        if (!value.empty()) phone += (phone.empty() ? "" : " ") + value;
    }
    const std::string email = trim(textOr(*member, "email", ""));
    if (!address.empty()) contact["party_address"] = address;
    if (!phone.empty()) contact["party_phone"] = phone;
    if (!email.empty()) contact["party_email"] = email;
    return contact;
}

void appendDocumentsOf(LedgerScope& scope, std::string_view sourceType, const std::vector<std::string>& ids,
                       std::vector<Json>& documents) {
    for (const auto& id : ids) {
        for (auto& row : scope.db.query("SELECT * FROM account_documents WHERE tenant_id = ? AND source_type = ? "
                                        "AND source_id = ? ORDER BY created_at, rowid",
                                        {scope.tenant, std::string(sourceType), id})) {
            documents.push_back(std::move(row));
        }
    }
}

void sortOldestFirst(std::vector<Json>& documents) {
    std::stable_sort(documents.begin(), documents.end(), [](const Json& a, const Json& b) {
        return textOr(a, "created_at", "") < textOr(b, "created_at", "");
    });
}

}  // namespace shelvora::accounts
