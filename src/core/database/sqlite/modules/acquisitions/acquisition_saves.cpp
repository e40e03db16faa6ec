#include "core/database/sqlite/modules/acquisitions/acquisition_saves.h"

#include <algorithm>

#include "core/database/sqlite/modules/acquisitions/acquisition_presentation.h"
#include "core/database/sqlite/modules/acquisitions/acquisition_workflow.h"
#include "core/database/sqlite/modules/module_row_values.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora::acquisitions {

std::vector<std::string> acqOrderedIds(std::size_t count) {
    std::vector<std::string> ids;
    ids.reserve(count);
    for (std::size_t i = 0; i < count; ++i) ids.push_back(SecurityService::generateUuidV7());
    std::sort(ids.begin(), ids.end());
    return ids;
}

namespace {

void insertRow(sqlite::Connection& db, const std::string& table, const Json& columns) {
    std::string names;
    std::string marks;
    sqlite::Params params;
    for (const auto& [name, value] : columns.items()) {
        names += (names.empty() ? "" : ", ") + name;
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(ModuleRowValues::toParam(value));
    }
    db.execute("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")", params);
}

void updateRow(sqlite::Connection& db, const std::string& table, const std::string& id, const Json& columns) {
    std::string assignments;
    sqlite::Params params;
    for (const auto& [name, value] : columns.items()) {
        if (name == "id") continue;
        assignments += (assignments.empty() ? "" : ", ") + name + " = ?";
        params.push_back(ModuleRowValues::toParam(value));
    }
    params.emplace_back(id);
    db.execute("UPDATE " + table + " SET " + assignments + " WHERE id = ?", params);
}

// "active" must be a boolean, 0 or 1, and is stored as 1 or 0.
int activeFlag(const Json& payload) {
    const Json& active = acqMember(payload, "active");
    if (!acqIsFlag(active)) acqFail("invalid_payload");
    return acqBool(active, true) ? 1 : 0;
}

void vendorColumns(Json& columns, const Json& payload) {
    const int active = activeFlag(payload);
    const std::string email = acqText(acqMember(payload, "email"), 255);
    if (!email.empty() && !text_shape::isEmailShape(email)) acqFail("invalid_payload");
    columns["name"] = acqText(acqMember(payload, "name"), 200, true);
    columns["email"] = email;
    columns["phone"] = acqText(acqMember(payload, "phone"), 80);
    columns["address"] = acqText(acqMember(payload, "address"), 2000);
    columns["notes"] = acqText(acqMember(payload, "notes"), 4000);
    columns["active"] = active;
}

long long storedInteger(const Json* stored, const char* key) {
    if (stored == nullptr) return 0;
    const Json& value = acqMember(*stored, key);
    return value.is_number_integer() ? value.get<long long>() : 0;
}

void budgetColumns(sqlite::Connection& db, const AcqScope& scope, Json& columns, const Json& payload,
                   const Json* stored) {
    const int active = activeFlag(payload);
    const long long allocated = acqInt(acqMember(payload, "allocated_minor"));
    const long long committed = storedInteger(stored, "committed_minor");
    const long long received = storedInteger(stored, "received_minor");
    if (acqSettings(db, scope)["budget_policy"] == "hard" && allocated < committed + received) {
        acqFail("budget_below_obligations");
    }
    const std::string currency = acqCurrency(acqMember(payload, "currency_code"));
    if (stored != nullptr && (committed > 0 || received > 0)) {
        // Terms compare as sent: a period date with a blank around it is a change.
        const bool same = currency == acqMember(*stored, "currency_code") &&
                          acqMember(payload, "period_start") == acqMember(*stored, "period_start") &&
                          acqMember(payload, "period_end") == acqMember(*stored, "period_end");
        if (!same) acqFail("budget_terms_locked");
    }
    const std::string start = acqDate(acqMember(payload, "period_start"));
    const std::string end = acqDate(acqMember(payload, "period_end"));
    if (start > end) acqFail("invalid_payload");
    columns["name"] = acqText(acqMember(payload, "name"), 200, true);
    columns["currency_code"] = currency;
    columns["period_start"] = start;
    columns["period_end"] = end;
    columns["allocated_minor"] = allocated;
    columns["committed_minor"] = committed;
    columns["received_minor"] = received;
    columns["active"] = active;
}


Json requestColumns(Json& columns, const AcqScope& scope, const Json& payload, const Json* stored) {
    Json lines = acqLines(acqMember(payload, "lines"));
    long long total = 0;
    for (const auto& line : lines) {
        total += line["quantity"].get<long long>() * line["unit_amount_minor"].get<long long>();
        if (total > kMaxAmountMinor) acqFail("invalid_payload");
    }
    columns["kind"] = "request";
    columns["number"] = stored ? acqMember(*stored, "number") : Json(acqDocumentNumber("REQ", scope, columns["id"].get<std::string>()));
    columns["title"] = acqText(acqMember(payload, "title"), 255, true);
    columns["status"] = "draft";
    columns["currency_code"] = acqCurrency(acqMember(payload, "currency_code"));
    columns["total_minor"] = total;
    columns["document_date"] = acqDate(acqMember(payload, "document_date"));
    columns["notes"] = acqText(acqMember(payload, "notes"), 4000);
    return lines;
}

void billColumns(sqlite::Connection& db, const AcqScope& scope, Json& columns, const Json& payload) {
    const Json order = acqRow(db, "orders", acqText(acqMember(payload, "order_id"), 200, true), scope);
    const Json& status = order["status"];
    if (!(status == "issued" || status == "partially_received" || status == "received" || status == "completed")) {
        acqFail("invalid_transition");
    }
    const std::string number = acqText(acqMember(payload, "number"), 100, true);
    if (db.queryOne("SELECT 1 FROM acquisition_documents WHERE tenant_id = ? AND library_id = ? AND kind = 'bill' "
                    "AND vendor_id = ? AND number = ? AND id != ? LIMIT 1",
                    {scope.tenantId, scope.libraryId, ModuleRowValues::toParam(order["vendor_id"]), number,
                     columns["id"].get<std::string>()})) {
        acqFail("supplier_number_conflict");
    }
    columns["kind"] = "bill";
    columns["number"] = number;
    columns["title"] = number;
    columns["status"] = "draft";
    columns["currency_code"] = order["currency_code"];
    columns["total_minor"] = acqInt(acqMember(payload, "amount_minor"), 1);
    columns["vendor_id"] = order["vendor_id"];
    columns["order_id"] = order["id"];
    columns["document_date"] = acqDate(acqMember(payload, "document_date"));
    const Json& due = acqMember(payload, "due_date");
    columns["due_date"] = trimUnicodeSpace(acqRawText(due)).empty() ? Json() : Json(acqDate(due));
    columns["notes"] = acqText(acqMember(payload, "notes"), 4000);
}

}  // namespace

Json acqLines(const Json& value) {
    if (!value.is_array() || value.empty() || value.size() > 100) acqFail("invalid_payload");
    Json lines = Json::array();
    for (const auto& entry : value) {
        if (!entry.is_object()) acqFail("invalid_payload");
        const Json& type = acqMember(entry, "material_type_key");
        lines.push_back(Json{{"title", acqText(acqMember(entry, "title"), 255, true)},
                             {"isbn", acqText(acqMember(entry, "isbn"), 40)},
                             {"material_type_key", acqText(type.is_null() ? Json("book") : type, 120, true)},
                             {"quantity", acqInt(acqMember(entry, "quantity"), 1, 10'000)},
                             {"unit_amount_minor", acqInt(acqMember(entry, "unit_amount_minor"), 0, 1'000'000'000)},
                             {"received_quantity", 0}});
    }
    return lines;
}

Json acqSave(sqlite::Connection& db, const AcqScope& scope, const std::string& resource,
             const std::optional<std::string>& id, const Json& payload, bool viewAccounts) {
    if (!(resource == "vendors" || resource == "requests" || resource == "budgets" || resource == "bills")) {
        acqFail("invalid_transition");
    }
    std::optional<Json> stored;
    if (id) {
        stored = acqRow(db, resource, *id, scope);
        acqVersion(*stored, payload);
        const Json& status = acqMember(*stored, "status");
        if ((resource == "requests" && !(status == "draft" || status == "rejected")) ||
            (resource == "bills" && status != "draft")) {
            acqFail("invalid_transition");
        }
    }
    const Json* storedRow = stored ? &*stored : nullptr;
    Json columns = {{"id", id ? *id : SecurityService::generateUuidV7()},
                    {"tenant_id", scope.tenantId},
                    {"library_id", scope.libraryId},
                    {"version", stored ? storedInteger(storedRow, "version") + 1 : 1},
                    {"created_by", stored ? acqMember(*stored, "created_by") : Json(scope.actorId)},
                    {"created_at", stored ? acqMember(*stored, "created_at") : Json(scope.now)},
                    {"updated_at", scope.now}};
    Json lines;
    if (resource == "vendors") vendorColumns(columns, payload);
    if (resource == "budgets") budgetColumns(db, scope, columns, payload, storedRow);
    if (resource == "requests") lines = requestColumns(columns, scope, payload, storedRow);
    if (resource == "bills") billColumns(db, scope, columns, payload);

    const std::string table = acqTable(resource);
    const std::string recordId = columns["id"].get<std::string>();
    if (stored) {
        updateRow(db, table, recordId, columns);
    } else {
        insertRow(db, table, columns);
    }
    if (resource == "requests") {
        db.execute("DELETE FROM acquisition_lines WHERE document_id = ?", {recordId});
        const auto lineIds = acqOrderedIds(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Json line = {{"id", lineIds[i]}, {"document_id", recordId}};
            line.update(lines[i]);
            insertRow(db, "acquisition_lines", line);
        }
    }
    return Json{{"item", acqPresent(db, resource, acqRow(db, resource, recordId, scope), true, viewAccounts)}};
}

Json acqDeleteVendor(sqlite::Connection& db, const AcqScope& scope, const std::string& id, const Json& payload) {
    Json vendor = acqRow(db, "vendors", id, scope);
    acqVersion(vendor, payload);
    if (db.queryOne("SELECT 1 FROM acquisition_documents WHERE tenant_id = ? AND library_id = ? AND vendor_id = ? "
                    "LIMIT 1",
                    {scope.tenantId, scope.libraryId, id})) {
        acqFail("vendor_in_use");
    }
    db.execute("DELETE FROM acquisition_vendors WHERE tenant_id = ? AND library_id = ? AND id = ?",
               {scope.tenantId, scope.libraryId, id});
    return Json{{"item", vendor}};
}

void acqPatch(sqlite::Connection& db, const AcqScope& scope, const std::string& resource, Json& row,
              const Json& changes) {
    row.update(changes);
    row["version"] = storedInteger(&row, "version") + 1;
    row["updated_at"] = scope.now;
    updateRow(db, acqTable(resource), acqRawText(row["id"]), row);
}

}  // namespace shelvora::acquisitions
