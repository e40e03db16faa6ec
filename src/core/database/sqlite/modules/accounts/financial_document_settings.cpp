#include "core/database/sqlite/modules/accounts/financial_document_settings.h"

#include <algorithm>
#include <array>

#include "core/database/sqlite/modules/accounts/ledger_rows.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::accounts {
namespace {

constexpr const char* kDefaultColor = "#087f72";

// The settings a save may carry, in the order of the defaults record.
constexpr std::array<std::string_view, 15> kSettingKeys = {
    "page_format",         "primary_color",           "organization_address",     "established_year",
    "tax_identifier",      "registration_number",     "payment_terms",            "signatory_name",
    "signatory_title",     "signature_image_reference", "stamp_image_reference",  "footer_text",
    "collection_number_prefix", "refund_number_prefix", "reversal_document_mode"};
// Columns a save may echo back from a record it read; the store sets them itself.
constexpr std::array<std::string_view, 10> kManagedKeys = {
    "id",         "tenant_id",  "library_id", "scope_key", "template_key", "template_version",
    "updated_by", "created_at", "updated_at", "actor_id"};

template <size_t N>
bool listed(const std::array<std::string_view, N>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string scopeKey(const std::optional<std::string>& libraryId) {
    return libraryId ? "library:" + *libraryId : std::string("tenant");
}

std::string checkedColor(const Json& values, const Json& current) {
    std::string color = text(values, "primary_color").value_or(text(current, "primary_color").value_or(kDefaultColor));
    color = toLowerAscii(trim(color));
    if (!text_shape::isHexColor(color)) refuseArgument("primary_color", "Expected a hexadecimal RGB color", color);
    return color;
}

Json checkedYear(const Json& values) {
    const std::string year = trim(text(values, "established_year").value_or(""));
    if (year.empty()) return nullptr;
    if (!text_shape::isDigits(year, 1, 4) || std::stoi(year) < 1) {
        refuseArgument("established_year", "Expected a year from 1 to 9999", year);
    }
    return std::stoi(year);
}

// The financial state of a document's source row: its status, or null.
Json sourceStatus(LedgerScope& scope, const std::string& sourceType, const std::string& sourceId) {
    const char* table = sourceType == "invoice"    ? "account_invoices"
                        : sourceType == "payment"  ? "account_payments"
                        : sourceType == "donation" ? "account_donations"
                        : sourceType == "expense"  ? "account_expenses"
                                                   : nullptr;
    if (table == nullptr) return nullptr;
    const auto row = rowById(scope.db, table, scope.tenant, sourceId);
    if (!row) return nullptr;
    const auto status = text(*row, "status");
    return status ? Json(*status) : Json(nullptr);
}

// An invoice's non-reversed payments as a reprinted invoice lists them.
Json currentPayments(LedgerScope& scope, const std::string& invoiceId) {
    Json payments = Json::array();
    for (const auto& payment : scope.db.query(
             "SELECT p.payment_date, p.amount_minor, p.currency_code, p.method, p.reference, p.status, "
             "(SELECT d.document_number FROM account_documents d WHERE d.tenant_id = p.tenant_id "
             "AND d.source_type = 'payment' AND d.source_id = p.id AND d.document_type = 'payment_slip' "
             "ORDER BY d.created_at, d.rowid LIMIT 1) AS payment_id "
             "FROM account_payments p WHERE p.invoice_id = ? AND p.tenant_id = ? AND p.status <> 'reversed' "
             "ORDER BY p.payment_date, p.created_at",
             {invoiceId, scope.tenant})) {
        Json entry = Json::object();
        for (const char* key :
             {"payment_id", "payment_date", "amount_minor", "currency_code", "method", "reference", "status"}) {
            entry[key] = payment[key];
        }
        payments.push_back(std::move(entry));
    }
    return payments;
}

}  // namespace

Json defaultFinancialDocumentSettings(std::string_view tenant, const std::optional<std::string>& libraryId) {
    Json record = Json::object();
    record["tenant_id"] = tenant;
    record["library_id"] = libraryId ? Json(*libraryId) : Json(nullptr);
    record["scope_key"] = scopeKey(libraryId);
    record["template_key"] = "financial_standard";
    record["template_version"] = 2;
    for (const auto key : kSettingKeys) record[key] = nullptr;
    record["page_format"] = "a4";
    record["primary_color"] = kDefaultColor;
    record["collection_number_prefix"] = "COL";
    record["refund_number_prefix"] = "CRN";
    record["reversal_document_mode"] = "credit_note";
    return record;
}

Json readFinancialDocumentSettings(sqlite::Connection& db, std::string_view tenant,
                                   const std::optional<std::string>& libraryId) {
    const auto stored = db.queryOne("SELECT * FROM financial_document_settings WHERE tenant_id = ? AND scope_key = ?",
                                    {std::string(tenant), scopeKey(libraryId)});
    return stored ? *stored : defaultFinancialDocumentSettings(tenant, libraryId);
}

Json financialDocumentSettingsInTransaction(sqlite::Connection& db, std::string_view tenant,
                                            std::string_view libraryId) {
    for (const std::string scope : {"library:" + std::string(libraryId), std::string("tenant")}) {
        if (auto row = db.queryOne("SELECT * FROM financial_document_settings WHERE tenant_id = ? AND scope_key = ?",
                                   {std::string(tenant), scope})) {
            return *row;
        }
    }
    return Json{{"collection_number_prefix", "COL"}, {"refund_number_prefix", "CRN"},
                {"reversal_document_mode", "credit_note"}};
}

Json saveFinancialDocumentSettings(LedgerScope& scope, const Json& values) {
    if (!values.is_null() && !values.is_object()) refuseArgument("values", "Expected a settings record", values.dump());
    for (const auto& [key, value] : values.items()) {
        if (!listed(kSettingKeys, key) && !listed(kManagedKeys, key)) {
            refuseArgument(key, "Unsupported financial document setting", key);
        }
    }
    const auto library = nonBlank(values, "library_id");
    const Json current = readFinancialDocumentSettings(scope.db, scope.tenant, library);
    const std::string color = checkedColor(values, current);
    const Json year = checkedYear(values);

    Json record = defaultFinancialDocumentSettings(scope.tenant, library);
    for (const auto key : kSettingKeys) {
        if (values.contains(key)) record[key] = values[key].is_null() || values[key].is_string()
                                                    ? values[key]
                                                    : Json(values[key].dump());
    }
    record["primary_color"] = color;
    record["established_year"] = year;
    Json row = Json::object();
    row["id"] = current.contains("id") && current["id"].is_string() ? current["id"] : Json(newId());
    for (const auto& [key, value] : record.items()) row[key] = value;
    row["updated_by"] = scope.actor;
    row["created_at"] = current.contains("created_at") && current["created_at"].is_string() ? current["created_at"]
                                                                                              : Json(scope.now);
    row["updated_at"] = scope.now;

    // Replaces the row of the same id, or of the same organization and scope.
    insertRow(scope.db, "financial_document_settings", row, "INSERT OR REPLACE");
    return *scope.db.queryOne("SELECT * FROM financial_document_settings WHERE tenant_id = ? AND scope_key = ?",
                              {scope.tenant, scopeKey(library)});
}

Json regenerateAccountDocument(LedgerScope& scope, std::string_view documentId) {
    const std::string id(documentId);
    if (const auto existing = rowById(scope.db, "account_documents", scope.tenant, id)) {
        requireAccountLibrary(scope.database, text(*existing, "library_id"));
    }
    scope.db.execute(
        "UPDATE account_documents SET template_key = 'financial_standard', template_version = 2, "
        "last_regenerated_by = ?, last_regenerated_at = ?, updated_at = ? WHERE id = ? AND tenant_id = ?",
        {scope.actor, scope.now, scope.now, id, scope.tenant});
    if (scope.db.changes() != 1) throw refusalError(RefusalCode::account_document_not_found);
    Json document = *rowById(scope.db, "account_documents", scope.tenant, id);
    insertEvent(scope, textOr(document, "library_id", ""), "document", id, "document_regenerated");

    const std::string sourceType = textOr(document, "source_type", "");
    const std::string sourceId = textOr(document, "source_id", "");
    Json snapshot = Json::parse(textOr(document, "snapshot_json", "{}"), nullptr, false);
    if (!snapshot.is_object()) snapshot = Json::object();
    if (sourceType == "invoice") snapshot["payments"] = currentPayments(scope, sourceId);
    document["snapshot"] = std::move(snapshot);
    document["financial_state"] = sourceStatus(scope, sourceType, sourceId);
    return document;
}

}  // namespace shelvora::accounts
