#include "core/database/sqlite/modules/acquisitions/acquisition_presentation.h"

#include <algorithm>
#include <map>
#include <set>

namespace shelvora::acquisitions {

Json acqRow(sqlite::Connection& db, const std::string& resource, const std::string& id, const AcqScope& scope) {
    const std::string table = acqTable(resource);
    const auto kind = acqKind(resource);
    sqlite::Params params{id, scope.tenantId, scope.libraryId};
    std::string sql = "SELECT * FROM " + table + " WHERE id = ? AND tenant_id = ? AND library_id = ?";
    if (kind) {
        sql += " AND kind = ?";
        params.emplace_back(*kind);
    }
    auto row = db.queryOne(sql + " LIMIT 1", params);
    if (!row) acqFail("not_found");
    return *row;
}

namespace {

std::string scopedKey(const Json& tenant, const Json& library, const Json& id) {
    return acqRawText(tenant) + '\x1f' + acqRawText(library) + '\x1f' + acqRawText(id);
}

std::string placeholders(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
    return text;
}

// The rows of the table whose ids are among the values of the rows' column, keyed by their scope
// and id, so a row only ever sees related records of its own organization and library.
std::map<std::string, Json> lookup(sqlite::Connection& db, const std::string& table, const std::string& columns,
                                   const std::vector<Json>& rows, const std::vector<std::string>& idColumns) {
    std::set<std::string> ids;
    for (const auto& row : rows) {
        for (const auto& column : idColumns) {
            const Json& value = acqMember(row, column);
            if (!value.is_null()) ids.insert(acqRawText(value));
        }
    }
    std::map<std::string, Json> found;
    if (ids.empty()) return found;
    sqlite::Params params(ids.begin(), ids.end());
    for (auto& related : db.query("SELECT id, tenant_id, library_id, " + columns + " FROM " + table + " WHERE id IN (" +
                                      placeholders(params.size()) + ")",
                                  params)) {
        found.emplace(scopedKey(related["tenant_id"], related["library_id"], related["id"]), std::move(related));
    }
    return found;
}

// The related record the row's column names in the row's own scope; null when there is none.
const Json* related(const std::map<std::string, Json>& found, const Json& row, const char* column) {
    const auto it = found.find(scopedKey(acqMember(row, "tenant_id"), acqMember(row, "library_id"), acqMember(row, column)));
    return it == found.end() ? nullptr : &it->second;
}

// Event actors by user uuid or by integer id written as text; a uuid match wins.
std::map<std::string, Json> actorNames(sqlite::Connection& db, const std::vector<Json>& rows) {
    std::set<std::string> ids;
    std::set<long long> numbers;
    for (const auto& row : rows) {
        const std::string id = acqRawText(acqMember(row, "actor_id"));
        ids.insert(id);
        const bool canonical = !id.empty() && id.size() < 19 && (id == "0" || id[0] != '0') &&
                               std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (canonical) numbers.insert(std::stoll(id));
    }
    std::map<std::string, Json> names;
    if (ids.empty()) return names;
    sqlite::Params params(ids.begin(), ids.end());
    std::string sql = "SELECT uuid, CAST(id AS TEXT) AS id_text, name FROM users WHERE uuid IN (" +
                      placeholders(ids.size()) + ")";
    if (!numbers.empty()) {
        sql += " OR id IN (" + placeholders(numbers.size()) + ")";
        for (const long long number : numbers) params.emplace_back(number);
    }
    const auto users = db.query(sql, params);
    for (const auto& user : users) {
        if (user["id_text"].is_string()) names.emplace(user["id_text"].get<std::string>(), user["name"]);
    }
    for (const auto& user : users) {
        if (user["uuid"].is_string()) names[user["uuid"].get<std::string>()] = user["name"];
    }
    return names;
}

long long integerOf(const Json& value) { return value.is_number() ? value.get<long long>() : 0; }

Json decodedObject(const Json& value) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) return nullptr;
    Json decoded = Json::parse(value.get_ref<const std::string&>(), nullptr, false);
    return decoded.is_discarded() ? Json() : decoded;
}

}  // namespace

Json acqPresentRows(sqlite::Connection& db, const std::string& resource, const std::vector<Json>& rows, bool detail,
                    bool viewAccounts) {
    const auto vendors = lookup(db, "acquisition_vendors", "name", rows, {"vendor_id"});
    const auto budgets = lookup(db, "acquisition_budgets", "name", rows, {"budget_id"});
    const auto documents = lookup(db, "acquisition_documents", "number, total_minor", rows,
                                  {"order_id", "source_request_id"});
    std::map<std::string, Json> expenses;
    if (resource == "bills" && viewAccounts) expenses = lookup(db, "account_expenses", "status", rows, {"expense_id"});
    std::map<std::string, Json> actors;
    if (resource == "events") actors = actorNames(db, rows);

    Json items = Json::array();
    for (const auto& row : rows) {
        Json item = row;
        item.erase("vendor_snapshot_json");
        if (resource == "events") {
            const auto it = actors.find(acqRawText(acqMember(row, "actor_id")));
            item["actor_name"] = it == actors.end() ? Json() : it->second;
        }
        const auto name = [&](const std::map<std::string, Json>& found, const char* column, const char* key,
                              const char* field) {
            if (acqMember(row, column).is_null()) return;
            const Json* match = related(found, row, column);
            item[key] = match ? acqMember(*match, field) : Json();
        };
        name(vendors, "vendor_id", "vendor_name", "name");
        name(budgets, "budget_id", "budget_name", "name");
        name(documents, "order_id", "order_number", "number");
        name(documents, "source_request_id", "request_number", "number");
        const Json snapshot = decodedObject(acqMember(row, "vendor_snapshot_json"));
        if (snapshot.is_object() && !acqMember(snapshot, "name").is_null()) item["vendor_name"] = snapshot["name"];
        if (item.contains("active")) item["active"] = item["active"] == 1;
        if (resource == "budgets") {
            item["available_minor"] = integerOf(acqMember(row, "allocated_minor")) - integerOf(acqMember(row, "committed_minor")) -
                                      integerOf(acqMember(row, "received_minor"));
        }
        if (resource == "bills") {
            const Json* order = acqMember(row, "order_id").is_null() ? nullptr : related(documents, row, "order_id");
            item["variance_minor"] = integerOf(acqMember(row, "total_minor")) - (order ? integerOf(acqMember(*order, "total_minor")) : 0);
            if (viewAccounts && !acqMember(row, "expense_id").is_null()) {
                const Json* expense = related(expenses, row, "expense_id");
                item["expense_status"] = expense ? acqMember(*expense, "status") : Json("missing");
            }
        }
        if (detail && (resource == "requests" || resource == "orders" || resource == "receipts")) {
            const bool receipt = resource == "receipts";
            const auto lines = db.query(receipt ? "SELECT * FROM acquisition_receipt_lines WHERE receipt_id = ? "
                                                  "ORDER BY id LIMIT 100"
                                                : "SELECT * FROM acquisition_lines WHERE document_id = ? "
                                                  "ORDER BY id LIMIT 100",
                                        {acqRawText(acqMember(row, "id"))});
            item["lines"] = Json(lines);
        }
        if (detail && (resource == "bills" || resource == "receipts")) {
            auto document = db.queryOne(
                "SELECT * FROM account_documents WHERE tenant_id = ? AND library_id = ? AND document_type = ? AND "
                "source_id = ? LIMIT 1",
                {acqRawText(acqMember(row, "tenant_id")), acqRawText(acqMember(row, "library_id")),
                 resource == "bills" ? "acquisition_bill" : "goods_receipt", acqRawText(acqMember(row, "id"))});
            if (document) {
                Json financial = *document;
                financial["snapshot"] = decodedObject((*document)["snapshot_json"]);
                item["financial_document"] = std::move(financial);
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

Json acqPresent(sqlite::Connection& db, const std::string& resource, const Json& row, bool detail, bool viewAccounts) {
    return acqPresentRows(db, resource, {row}, detail, viewAccounts).at(0);
}

}  // namespace shelvora::acquisitions
