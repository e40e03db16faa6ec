#include "core/database/sqlite/modules/migration_remap/remap_targets.h"

#include <array>

#include "core/database/sqlite/modules/migration_remap/remap_access.h"

namespace shelvora::remap {

sqlite::Value bindable(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) return value.get<double>();
    if (value.is_null()) return nullptr;
    return value.dump();
}

namespace {

struct ParentLink {
    const char* sourceTable;
    const char* targetTable;
    const char* parentTable;
    const char* linkColumn;
};

// Records without a mapping of their own hang off the record their legacy row became.
constexpr ParentLink kParentLinks[] = {
    {"borrowerDetails", "member_field_values", "members", "member_id"},
    {"borrowerDetails", "member_membership_periods", "members", "member_id"},
    {"itemDetails", "catalog_contributors", "catalogs", "catalog_id"},
    {"itemDetails", "catalog_classifications", "catalogs", "catalog_id"},
    {"itemDetails", "catalog_publications", "catalogs", "catalog_id"},
    {"itemDetails", "tenant_catalogs", "catalogs", "catalog_id"},
    {"issuedItem", "circulation_events", "circulation_transactions", "transaction_id"},
};

constexpr std::array<const char*, 4> kDiscriminators = {"field_key", "event_type", "role", "scheme"};

bool hasColumn(const Json& row, const char* name) { return row.is_object() && row.contains(name); }

bool matchesScope(const Json& row, const char* name, const std::string& expected) {
    return !hasColumn(row, name) || (!row[name].is_null() && plainText(row[name]) == expected);
}

bool catalogueInScope(sqlite::Connection& db, const Json& run, const Json& catalogId) {
    if (catalogId.is_null() || !db.tableExists("library_catalogs")) return false;
    const std::string tenant = column(run, "tenant_id");
    const std::string library = column(run, "library_id");
    const auto answer = db.queryOne(
        "SELECT EXISTS (SELECT 1 FROM library_catalogs WHERE catalog_id = ? AND tenant_id = ? AND library_id = ?) AS own, "
        "EXISTS (SELECT 1 FROM library_catalogs WHERE catalog_id = ? AND (tenant_id IS NULL OR library_id IS NULL OR "
        "tenant_id <> ? OR library_id <> ?)) AS shared",
        {bindable(catalogId), tenant, library, bindable(catalogId), tenant, library});
    return answer && (*answer)["own"] == 1 && (*answer)["shared"] == 0;
}

bool memberInScope(sqlite::Connection& db, const Json& run, const Json& memberId) {
    if (memberId.is_null() || !db.tableExists("member_libraries")) return false;
    const auto links = db.query("SELECT tenant_id, library_id FROM member_libraries WHERE member_id = ? LIMIT 2",
                                {bindable(memberId)});
    if (links.empty()) return false;
    for (const auto& link : links) {
        if (link["tenant_id"].is_null() || link["library_id"].is_null() ||
            plainText(link["tenant_id"]) != column(run, "tenant_id") ||
            plainText(link["library_id"]) != column(run, "library_id")) {
            return false;
        }
    }
    return true;
}

// No member of the type or plan is linked to another organization or library.
bool groupInScope(sqlite::Connection& db, const Json& run, const char* memberColumn, const Json& id) {
    if (!db.tableExists("members") || !db.tableExists("member_libraries")) return true;
    const auto elsewhere = db.queryValue(
        std::string("SELECT EXISTS (SELECT 1 FROM members m JOIN member_libraries ml ON ml.member_id = m.id WHERE m.") +
            memberColumn + " = ? AND (ml.tenant_id IS NOT ? OR ml.library_id IS NOT ?))",
        {bindable(id), column(run, "tenant_id"), column(run, "library_id")});
    return elsewhere && elsewhere->toJson() == 0;
}

// No catalogue record of the organization uses the material type outside the run's library.
bool materialTypeInScope(sqlite::Connection& db, const Json& run, const Json& key) {
    if (!db.tableExists("library_catalogs")) return true;
    const std::string tenant = column(run, "tenant_id");
    const std::string library = column(run, "library_id");
    // Three ranges of the (organization, type, library) index instead of a walk of the library's
    // own records.
    const auto elsewhere = db.queryValue(
        "SELECT EXISTS (SELECT 1 FROM library_catalogs WHERE tenant_id = ? AND material_type_key = ? AND library_id IS NULL) "
        "OR EXISTS (SELECT 1 FROM library_catalogs WHERE tenant_id = ? AND material_type_key = ? AND library_id < ?) "
        "OR EXISTS (SELECT 1 FROM library_catalogs WHERE tenant_id = ? AND material_type_key = ? AND library_id > ?)",
        {tenant, bindable(key), tenant, bindable(key), library, tenant, bindable(key), library});
    return elsewhere && elsewhere->toJson() == 0;
}

}  // namespace

std::optional<Json> rowById(sqlite::Connection& db, const std::string& table, const Json& id) {
    if (!isKnownTable(table) || id.is_null() || !db.tableExists(table)) return std::nullopt;
    auto row = db.queryOne("SELECT * FROM " + sqlite::quoteIdentifier(table) + " WHERE id = ?", {bindable(id)});
    if (!row) return std::nullopt;
    return *row;
}

std::optional<Json> rootMapping(sqlite::Connection& db, const Json& run, const std::string& sourceTable,
                                const std::string& sourceKey, const std::string& targetTable) {
    const auto rows = db.query(
        "SELECT * FROM legacy_migration_mappings WHERE migration_run_id = ? AND source_table = ? AND source_key = ? AND "
        "target_table = ? AND tenant_id = ? LIMIT 2",
        {column(run, "legacy_run_id"), sourceTable, sourceKey, targetTable, column(run, "tenant_id")});
    if (rows.size() != 1) return std::nullopt;
    return rows.front();
}

Json resolveTarget(sqlite::Connection& db, const Json& run, const Json& record) {
    const std::string targetTable = plainText(member(record, "target_table"));
    const std::string sourceTable = plainText(member(record, "source_table"));
    const std::string sourceKey = plainText(member(record, "source_key"));
    if (const auto mapping = rootMapping(db, run, sourceTable, sourceKey, targetTable)) {
        const Json targetId = member(*mapping, "target_id");
        const auto row = rowById(db, targetTable, targetId);
        if (!row) return Json{{"reason", "missing_target"}, {"target_id", targetId}};
        if (!inScope(db, run, targetTable, *row)) return Json{{"reason", "scope_conflict"}};
        return Json{{"row", *row}, {"target_id", member(*row, "id")}, {"mapping", *mapping}};
    }
    const ParentLink* link = nullptr;
    for (const auto& candidate : kParentLinks) {
        if (sourceTable == candidate.sourceTable && targetTable == candidate.targetTable) link = &candidate;
    }
    if (!link || !db.tableExists(targetTable)) return Json{{"reason", "unproven_identity"}};
    const auto parentMapping = rootMapping(db, run, sourceTable, sourceKey, link->parentTable);
    if (!parentMapping) return Json{{"reason", "unproven_identity"}};
    const auto parent = rowById(db, link->parentTable, member(*parentMapping, "target_id"));
    if (!parent || !inScope(db, run, link->parentTable, *parent)) return Json{{"reason", "scope_conflict"}};

    Json keys = asMap(member(record, "source_values"));
    const Json discriminators = asMap(member(record, "discriminators"));
    for (auto it = discriminators.begin(); it != discriminators.end(); ++it) keys[it.key()] = it.value();
    const auto columns = db.columnNames(targetTable);
    const auto hasTableColumn = [&](const std::string& name) {
        return std::find(columns.begin(), columns.end(), name) != columns.end();
    };
    std::string sql = "SELECT * FROM " + sqlite::quoteIdentifier(targetTable) + " WHERE " +
                      sqlite::quoteIdentifier(link->linkColumn) + " = ?";
    sqlite::Params params{bindable(member(*parent, "id"))};
    for (const char* discriminator : kDiscriminators) {
        if (!keys.contains(discriminator)) continue;
        const Json& held = keys[discriminator];
        // A null key, or one the table has no column for, names no row.
        if (held.is_null() || !hasTableColumn(discriminator)) return Json{{"reason", "missing_target"}};
        sql += std::string(" AND ") + sqlite::quoteIdentifier(discriminator) + " = ?";
        params.push_back(bindable(held));
    }
    const Json legacyTargetId = member(record, "legacy_target_id");
    if (!legacyTargetId.is_null()) {
        sql += " AND id = ?";
        params.push_back(bindable(legacyTargetId));
    }
    const auto rows = db.query(sql + " LIMIT 2", params);
    if (rows.empty()) return Json{{"reason", "missing_target"}};
    if (rows.size() > 1) return Json{{"reason", "ambiguous_match"}};
    if (!inScope(db, run, targetTable, rows.front())) return Json{{"reason", "scope_conflict"}};
    return Json{{"row", rows.front()}, {"target_id", member(rows.front(), "id")}, {"mapping", *parentMapping}, {"derived", true}};
}

bool inScope(sqlite::Connection& db, const Json& run, const std::string& table, const Json& row) {
    if (!row.is_object()) return false;
    if (hasColumn(row, "deleted_at") && !row["deleted_at"].is_null()) return false;
    if (!matchesScope(row, "tenant_id", column(run, "tenant_id"))) return false;
    if (!matchesScope(row, "library_id", column(run, "library_id"))) return false;
    if (table == "members") return memberInScope(db, run, member(row, "id"));
    if (table == "member_field_values" || table == "member_membership_periods") {
        const auto owner = rowById(db, "members", member(row, "member_id"));
        return owner && inScope(db, run, "members", *owner);
    }
    if (table == "catalogs") return catalogueInScope(db, run, member(row, "id"));
    if (table == "catalog_contributors" || table == "catalog_classifications" || table == "catalog_publications" ||
        table == "tenant_catalogs") {
        return catalogueInScope(db, run, member(row, "catalog_id"));
    }
    if (table == "collection_material_types") {
        // The local store names the material key "material_key"; rows from elsewhere may say "key".
        return materialTypeInScope(db, run, row.contains("key") ? row["key"] : member(row, "material_key"));
    }
    if (table == "member_types") return groupInScope(db, run, "member_type_id", member(row, "id"));
    if (table == "membership_plans") return groupInScope(db, run, "membership_plan_id", member(row, "id"));
    return hasColumn(row, "tenant_id") && hasColumn(row, "library_id");
}

}  // namespace shelvora::remap
