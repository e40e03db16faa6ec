#include <algorithm>

#include "core/database/sqlite/modules/accounts/account_records.h"
#include "core/database/sqlite/modules/accounts/invoice_owed.h"
#include "core/database/sqlite/modules/accounts/ledger_rows.h"
#include "core/database/sqlite/modules/accounts/responsible_staff.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/utils/search_text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::accounts {
namespace {

std::vector<std::string> idsOf(const std::vector<Json>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(textOr(row, "id", ""));
    return ids;
}

std::string marks(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
    return text;
}

// The events of the record, its payments and its documents, newest first. They all lie in the
// record's library, which the event index leads with.
std::vector<Json> eventsOf(LedgerScope& scope, const std::string& library, std::string_view kind,
                           const std::string& id, const std::vector<std::string>& paymentIds,
                           const std::vector<std::string>& documentIds) {
    std::string sql =
        "SELECT * FROM account_events WHERE tenant_id = ? AND library_id = ? AND ((source_type = ? AND source_id = ?)";
    sqlite::Params params{scope.tenant, library, std::string(kind), id};
    for (const auto& [type, ids] : {std::pair<const char*, const std::vector<std::string>*>{"payment", &paymentIds},
                                    {"document", &documentIds}}) {
        if (ids->empty()) continue;
        sql += std::string(" OR (source_type = '") + type + "' AND source_id IN (" + marks(ids->size()) + "))";
        for (const auto& value : *ids) params.emplace_back(value);
    }
    sql += ") ORDER BY occurred_at DESC, rowid DESC";
    auto rows = scope.db.query(sql, params);
    return {rows.begin(), rows.end()};
}

}  // namespace

std::string containsPattern(std::string_view search) {
    return "%" + sqlite::escapeLike(boundedSearchText(search)) + "%";
}

Json getAccountRecord(LedgerScope& scope, std::string_view recordType, std::string_view id) {
    const std::string table(recordTable(recordType));
    const std::string recordId(id);
    const auto row = rowById(scope.db, table, scope.tenant, recordId);
    if (!row) throw refusalError(RefusalCode::account_record_not_found);
    const std::string library = textOr(*row, "library_id", "");
    requireAccountLibrary(scope.database, library);

    Json record = Json::object();
    std::vector<Json> item{*row};
    if (recordType == "invoice") showInvoiceOwed(item.front());
    withResponsibleStaff(scope.db, item);
    record["item"] = item.front();
    std::vector<Json> documents;
    std::vector<std::string> paymentIds;
    appendDocumentsOf(scope, recordType, {recordId}, documents);
    if (recordType == "invoice") {
        record["items"] = scope.db.query(
            "SELECT * FROM account_invoice_items WHERE invoice_id = ? AND tenant_id = ? ORDER BY sort_order, rowid",
            {recordId, scope.tenant});
        auto payments = scope.db.query(
            "SELECT * FROM account_payments WHERE invoice_id = ? AND tenant_id = ? ORDER BY payment_date DESC, rowid "
            "DESC",
            {recordId, scope.tenant});
        std::vector<Json> paymentRows(payments.begin(), payments.end());
        paymentIds = idsOf(paymentRows);
        record["payments"] = paymentRows;
        appendDocumentsOf(scope, "payment", paymentIds, documents);
        sortOldestFirst(documents);
    }
    record["documents"] = documents;
    auto events = eventsOf(scope, library, recordType, recordId, paymentIds, idsOf(documents));
    withResponsibleStaff(scope.db, events);
    record["events"] = events;
    return record;
}

Json listAccountRecords(LedgerScope& scope, std::string_view recordType, const LedgerListQuery& query) {
    const LedgerDates dates = checkedLedgerDates(query.dateFrom, query.dateTo);
    requireAccountLibrary(scope.database, query.libraryId);
    const std::string table(recordTable(recordType));
    const bool invoice = recordType == "invoice";
    const std::string dateColumn = invoice ? "invoice_date" : "transaction_date";

    std::string where = " WHERE tenant_id = ?";
    sqlite::Params params{scope.tenant};
    const auto add = [&](const std::string& condition, const std::optional<std::string>& value) {
        if (!value) return;
        where += " AND " + condition;
        params.emplace_back(*value);
    };
    add("library_id = ?", query.libraryId);
    add("status = ?", query.status);
    add(dateColumn + " >= ?", dates.from);
    add(dateColumn + " <= ?", dates.to);
    const std::string search = trim(query.search);
    if (!search.empty()) {
        const auto columns = invoice ? std::vector<std::string>{"invoice_number", "party_name", "description", "reference"}
                                     : std::vector<std::string>{"party_name", "description", "reference",
                                                                "category_name_snapshot"};
        std::string any;
        for (const auto& column : columns) {
            any += (any.empty() ? "" : " OR ") + column + " LIKE ? ESCAPE '\\'";
            params.emplace_back(containsPattern(search));
        }
        where += " AND (" + any + ")";
    }
    const long long limit = std::clamp<long long>(query.limit, 0, LedgerListQuery::kMaxPageSize);
    const long long offset = std::max<long long>(query.offset, 0);
    const auto total = scope.db.queryValue("SELECT COUNT(*) FROM " + table + where, params);
    sqlite::Params page = params;
    page.emplace_back(limit);
    page.emplace_back(offset);
    auto rows = scope.db.query(
        "SELECT * FROM " + table + where + " ORDER BY " + dateColumn + " DESC, created_at DESC LIMIT ? OFFSET ?", page);
    std::vector<Json> items(rows.begin(), rows.end());
    if (invoice) {
        for (auto& item : items) showInvoiceOwed(item);
    }
    withResponsibleStaff(scope.db, items);
    return Json{{"items", items}, {"total", total ? total->toJson() : Json(0)}, {"limit", query.limit},
                {"offset", query.offset}};
}

}  // namespace shelvora::accounts
