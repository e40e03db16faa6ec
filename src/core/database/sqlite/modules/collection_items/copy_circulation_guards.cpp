#include "core/database/sqlite/modules/collection_items/copy_circulation_guards.h"

#include <map>
#include <set>

#include "core/database/sqlite/modules/collection_items/copy_batch_support.h"
#include "core/database/sqlite/modules/collection_items/copy_events.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

using batch::boundList;
using batch::distinctTexts;

std::string rowText(const Json& row, const char* key) { return batch::text(row, key); }

constexpr const char* kOpenHoldingStateCondition =
    " AND COALESCE(closed_at, '') = ''"
    " AND LOWER(status) IN ('issued', 'renewed', 'reserved', 'active', 'open')";
constexpr const char* kRemovalHoldingTypes = " AND LOWER(transaction_type) IN ('issue', 'renewal', 'reservation')";
constexpr const char* kLoanHoldingTypes = " AND LOWER(transaction_type) IN ('issue', 'renewal')";

}  // namespace

namespace {

// The ids of the given copies that an open holding of one of `types` names (by id, uuid or the
// active lookup key). Blank and repeated ids are ignored.
std::set<std::string> copiesHeldOpen(sqlite::Connection& executor, const std::vector<std::string>& copyIds,
                                     const char* typeCondition, bool firstOnly) {
    std::set<std::string> held;
    const auto ids = distinctTexts(copyIds);
    if (ids.empty()) return held;
    const auto copies = executor.query(
        "SELECT id, copy_uuid, tenant_id, library_id FROM copies WHERE id IN (SELECT value FROM json_each(?))",
        {boundList(ids)});
    if (copies.empty()) return held;

    std::vector<std::string> tenants;
    std::vector<std::string> libraries;
    std::vector<std::string> uuids;
    std::vector<std::string> keys;
    for (const auto& copy : copies) {
        const auto tenant = rowText(copy, "tenant_id");
        const auto library = rowText(copy, "library_id");
        const auto id = rowText(copy, "id");
        tenants.push_back(tenant);
        libraries.push_back(library);
        uuids.push_back(rowText(copy, "copy_uuid"));
        if (!tenant.empty() && !library.empty() && !id.empty()) keys.push_back(tenant + ":" + library + ":" + id);
    }
    tenants = distinctTexts(tenants);
    libraries = distinctTexts(libraries);
    uuids = distinctTexts(uuids);
    keys = distinctTexts(keys);
    if (tenants.empty() || libraries.empty()) return held;

    std::string sql =
        "SELECT copy_id, copy_uuid, active_copy_lookup_key FROM circulation_transactions"
        " WHERE tenant_id IN (SELECT value FROM json_each(?))"
        " AND library_id IN (SELECT value FROM json_each(?))"
        " AND (copy_id IN (SELECT value FROM json_each(?))";
    sqlite::Params params{boundList(tenants), boundList(libraries), boundList(ids)};
    if (!uuids.empty()) {
        sql += " OR copy_uuid IN (SELECT value FROM json_each(?))";
        params.push_back(boundList(uuids));
    }
    if (!keys.empty()) {
        sql += " OR active_copy_lookup_key IN (SELECT value FROM json_each(?))";
        params.push_back(boundList(keys));
    }
    sql += ")";
    sql += kOpenHoldingStateCondition;
    sql += typeCondition;
    if (firstOnly) sql += " LIMIT 1";
    const auto holdings = executor.query(sql, params);
    if (holdings.empty()) return held;
    if (firstOnly) return {rowText(copies.front(), "id")};  // only whether any is held counts
    std::set<std::string> named;
    for (const auto& holding : holdings) {
        for (const char* key : {"copy_id", "copy_uuid", "active_copy_lookup_key"}) named.insert(rowText(holding, key));
    }
    for (const auto& copy : copies) {
        const auto id = rowText(copy, "id");
        const auto uuid = rowText(copy, "copy_uuid");
        const auto key = rowText(copy, "tenant_id") + ":" + rowText(copy, "library_id") + ":" + id;
        if (named.count(id) || (!uuid.empty() && named.count(uuid)) || named.count(key)) held.insert(id);
    }
    return held;
}

}  // namespace

void assertCopiesCanBeRemoved(sqlite::Connection& executor, const std::vector<std::string>& copyIds) {
    if (!copiesHeldOpen(executor, copyIds, kRemovalHoldingTypes, true).empty()) {
        throw StateError(kCopiesInCirculationMessage);
    }
}

std::set<std::string> copiesOnLoan(sqlite::Connection& executor, const std::vector<std::string>& copyIds) {
    return copiesHeldOpen(executor, copyIds, kLoanHoldingTypes, false);
}

void assertCopiesHaveNoCirculationHistory(sqlite::Connection& executor, const std::vector<std::string>& copyIds) {
    const auto ids = distinctTexts(copyIds);
    if (ids.empty()) return;
    std::vector<std::string> uuids;
    for (const auto& row : executor.query(
             "SELECT copy_uuid FROM copies WHERE id IN (SELECT value FROM json_each(?))", {boundList(ids)})) {
        uuids.push_back(rowText(row, "copy_uuid"));
    }
    uuids = distinctTexts(uuids);

    for (const char* table : {"circulation_transactions", "circulation_events"}) {
        std::string sql = std::string("SELECT 1 FROM ") + table +
                          " WHERE copy_id IN (SELECT value FROM json_each(?))";
        sqlite::Params params{boundList(ids)};
        if (!uuids.empty()) {
            sql += " OR copy_uuid IN (SELECT value FROM json_each(?))";
            params.push_back(boundList(uuids));
        }
        sql += " LIMIT 1";
        if (executor.queryOne(sql, params)) throw StateError(kCopiesHaveCirculationHistoryMessage);
    }
}

void closeActiveCopyRelationsForCopies(sqlite::Connection& executor, const std::vector<Json>& copies,
                                       const std::string& reason, const std::optional<std::string>& batchId) {
    std::vector<std::string> ids;
    std::vector<std::string> tenants;
    for (const auto& copy : copies) {
        ids.push_back(rowText(copy, "id"));
        tenants.push_back(rowText(copy, "tenant_id"));
    }
    ids = distinctTexts(ids);
    tenants = distinctTexts(tenants);
    if (ids.empty()) return;

    const std::string tenantFilter = tenants.empty() ? "" : " AND tenant_id IN (SELECT value FROM json_each(?))";
    sqlite::Params params;
    if (!tenants.empty()) params.push_back(boundList(tenants));
    params.push_back(boundList(ids));
    params.push_back(boundList(ids));
    const auto relations = executor.query(
        "SELECT rowid AS relation_rowid, id, copy_relation_uuid, relation_type, parent_copy_id, parent_copy_uuid,"
        " child_copy_id, child_copy_uuid, active_lookup_key FROM copy_relations"
        " WHERE is_active = 1" + tenantFilter +
            " AND (parent_copy_id IN (SELECT value FROM json_each(?))"
            " OR child_copy_id IN (SELECT value FROM json_each(?)))"
            " ORDER BY rowid",
        params);
    if (relations.empty()) return;

    std::map<std::string, Json> known;
    for (const auto& copy : copies) {
        const auto id = rowText(copy, "id");
        if (!id.empty() && !known.count(id)) known.emplace(id, copy);
    }
    std::vector<std::string> others;
    for (const auto& relation : relations) {
        for (const char* side : {"parent_copy_id", "child_copy_id"}) {
            const auto id = rowText(relation, side);
            if (!id.empty() && !known.count(id)) others.push_back(id);
        }
    }
    others = distinctTexts(others);
    if (!others.empty()) {
        sqlite::Params otherParams{boundList(others)};
        if (!tenants.empty()) otherParams.push_back(boundList(tenants));
        for (const auto& copy : executor.query(
                 "SELECT id, copy_uuid, tenant_id, library_id, library_catalog_id FROM copies"
                 " WHERE id IN (SELECT value FROM json_each(?))" + tenantFilter,
                 otherParams)) {
            known.emplace(rowText(copy, "id"), copy);
        }
    }

    const auto now = utcNow();
    const auto actor = localActor(executor);
    std::vector<std::string> rowIds;
    for (const auto& relation : relations) {
        rowIds.push_back(relation["relation_rowid"].dump());
        const auto relationId = rowText(relation, "id");
        if (relationId.empty()) continue;
        const auto relationUuid = rowText(relation, "copy_relation_uuid");
        const auto relationType = relation.value("relation_type", Json());
        const Json fromValue = {{"copy_relation_id", relationId},
                                {"copy_relation_uuid", relation["copy_relation_uuid"]},
                                {"relation_type", relationType},
                                {"active_lookup_key", relation["active_lookup_key"]},
                                {"is_active", true}};
        const Json toValue = {{"reason", reason}, {"ended_at", now}, {"is_active", false}};
        const std::pair<const char*, const char*> sides[] = {{"parent_copy_id", "child_copy_id"},
                                                             {"child_copy_id", "parent_copy_id"}};
        for (const auto& [side, other] : sides) {
            const auto copyId = rowText(relation, side);
            const auto found = known.find(copyId);
            if (copyId.empty() || found == known.end()) continue;
            CopyEventOptions options;
            options.actorId = actor.empty() ? std::nullopt : std::optional<std::string>(actor);
            options.batchId = batchId;
            options.copyRelationId = relationId;
            if (!relationUuid.empty()) options.copyRelationUuid = relationUuid;
            options.fromValue = fromValue;
            recordCopyEvent(executor, "relation_ended", found->second,
                            Json{{"batch_type", reason},
                                 {"relation_type", relationType},
                                 {"related_copy_id", relation[other]}},
                            toValue, options);
        }
    }
    // One statement ends them all; rowid also reaches a relation stored without an id.
    executor.execute(
        "UPDATE copy_relations SET is_active = 0, ended_at = ?, active_lookup_key = NULL, updated_by = ?,"
        " updated_at = ? WHERE rowid IN (SELECT value FROM json_each(?))",
        {now, actor.empty() ? sqlite::Value() : sqlite::Value(actor), now, Json(rowIds).dump()});
}

bool isCopyIdentifierConstraintError(const std::exception& error) {
    if (!dynamic_cast<const sqlite::SqliteError*>(&error)) return false;
    const std::string text = error.what();
    for (const char* name : {"idx_copy_identifier_current_unique", "copy_identifier_current_unique",
                             "idx_copies_library_accession", "idx_copies_library_barcode", "idx_copies_library_qr",
                             "idx_copies_library_rfid"}) {
        if (text.find(name) != std::string::npos) return true;
    }
    return text.find("copy_identifiers") != std::string::npos &&
           text.find("UNIQUE constraint failed") != std::string::npos;
}

void mapCopyIdentifierRace(const std::function<void()>& work) {
    try {
        work();
    } catch (const sqlite::SqliteError& error) {
        if (isCopyIdentifierConstraintError(error)) throw StateError(kCopyIdentifierRaceMessage);
        throw;
    }
}

std::string copyMutationSelectColumns(std::string_view prefix) {
    static constexpr const char* kColumns[] = {
        "id",         "copy_uuid",      "tenant_id",          "library_id", "library_catalog_id", "accession_number",
        "barcode",    "qr_code",        "rfid_uid",           "shelf_location", "status",         "copy_metadata_json",
        "created_by", "updated_by",     "deleted_by",         "deleted_at", "created_at",         "updated_at"};
    const auto cleanPrefix = trim(prefix);
    std::string text;
    for (const char* column : kColumns) {
        if (!text.empty()) text += ", ";
        if (!cleanPrefix.empty()) text += cleanPrefix + ".";
        text += column;
    }
    return text;
}

}  // namespace shelvora::collection
