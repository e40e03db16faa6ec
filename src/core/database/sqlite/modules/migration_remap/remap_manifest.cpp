#include <algorithm>
#include <map>

#include "core/database/sqlite/modules/migration_remap/remap_actions.h"
#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/database/sqlite/modules/migration_remap/remap_limits.h"

namespace shelvora::remap {
namespace {


std::string identityType(const std::string& table) {
    if (table == "copies") return "copy";
    if (table == "members") return "member";
    if (table == "circulation_transactions") return "circulation";
    if (table == "catalogs") return "catalog";
    if (table == "library_catalogs") return "library-catalog";
    return table;
}

std::string manifestPlaceholders(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
    return text;
}

// The requested target tables without repeats, each a known table.
std::vector<std::string> targetTables(const Json& payload) {
    std::vector<std::string> tables;
    const Json requested = member(payload, "target_tables");
    if (!requested.is_array()) return tables;
    for (const auto& element : requested) {
        const std::string table = plainText(element);
        if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
    }
    if (tables.size() > kMaxManifestTables) remapFail("remap_invalid_request");
    for (const auto& table : tables) {
        if (!isKnownTable(table)) remapFail("remap_invalid_request");
    }
    return tables;
}

// Whether `row` sorts after the key (target table, id) among mappings of one legacy row, as the
// engine orders them: null first, then text by bytes.
bool afterKey(const Json& row, const Json& key) {
    const Json rowTable = member(row, "target_table");
    const Json keyTable = member(key, "target_table");
    if (rowTable.is_null() != keyTable.is_null()) return keyTable.is_null();
    if (!rowTable.is_null() && plainText(rowTable) != plainText(keyTable)) return plainText(rowTable) > plainText(keyTable);
    return plainText(member(row, "id")) > plainText(member(key, "id"));
}

// Reads each catalogue target's "legacy_group_key" in one query per table.
std::map<std::string, std::string> groupKeys(sqlite::Connection& db, const std::string& table, const char* metadataColumn,
                                             const std::vector<std::string>& ids) {
    std::map<std::string, std::string> keys;
    if (ids.empty() || !db.tableExists(table)) return keys;
    sqlite::Params params(ids.begin(), ids.end());
    for (const auto& row : db.query("SELECT id, " + std::string(metadataColumn) + " AS metadata FROM " +
                                        sqlite::quoteIdentifier(table) + " WHERE id IN (" + manifestPlaceholders(ids.size()) + ")",
                                    params)) {
        const Json key = member(decode(row["metadata"]), "legacy_group_key");
        if (!key.is_null()) keys[plainText(row["id"])] = plainText(key);
    }
    return keys;
}

}  // namespace

Json sourceManifest(sqlite::Connection& db, const Json& payload) {
    const std::string tenant = text(member(payload, "tenant_id"));
    const std::string library = text(member(payload, "library_id"));
    const std::string fingerprint = text(member(payload, "source_fingerprint"), 64);
    const auto legacyRun = db.queryOne("SELECT lr.* FROM legacy_migration_runs lr WHERE lr.tenant_id = ? AND "
                                       "lr.library_id = ? AND lr.source_fingerprint = ? AND " +
                                           proofGuard(db, "lr") + " LIMIT 1",
                                       {tenant, library, fingerprint});
    if (!legacyRun) remapFail("remap_unproven_migration");
    const long long page = std::clamp(integer(member(payload, "page"), 1), 1LL, kMaxPageNumber);
    const long long perPage = std::clamp(integer(member(payload, "per_page"), 100), 1LL, kMaxManifestPerPage);
    const auto tables = targetTables(payload);

    std::string where = "migration_run_id = ? AND tenant_id = ?";
    sqlite::Params params{column(*legacyRun, "id"), tenant};
    if (!tables.empty()) {
        where += " AND target_table IN (" + manifestPlaceholders(tables.size()) + ")";
        for (const auto& table : tables) params.emplace_back(table);
    }
    const std::string from = "SELECT * FROM legacy_migration_mappings INDEXED BY legacy_migration_mapping_manifest WHERE " + where;
    const std::string order = " ORDER BY source_table, source_key, target_table, id";

    std::vector<sqlite::Row> rows;
    const Json after = member(payload, "after");
    if (after.is_object() && member(after, "source_table").is_string() && member(after, "source_key").is_string()) {
        // Keyset read: the rest of the last legacy row's mappings, then the rows after it.
        const std::string afterTable = plainText(after["source_table"]);
        const std::string afterKeyText = plainText(after["source_key"]);
        sqlite::Params same = params;
        same.emplace_back(afterTable);
        same.emplace_back(afterKeyText);
        for (auto& row : db.query(from + " AND source_table = ? AND source_key = ?" + order, same)) {
            if (afterKey(row, after) && static_cast<long long>(rows.size()) < perPage) rows.push_back(std::move(row));
        }
        if (static_cast<long long>(rows.size()) < perPage) {
            sqlite::Params rest = params;
            rest.emplace_back(afterTable);
            rest.emplace_back(afterKeyText);
            rest.emplace_back(perPage - static_cast<long long>(rows.size()));
            for (auto& row : db.query(from + " AND (source_table, source_key) > (?, ?)" + order + " LIMIT ?", rest)) {
                rows.push_back(std::move(row));
            }
        }
    } else {
        sqlite::Params paged = params;
        paged.emplace_back(perPage);
        paged.emplace_back((page - 1) * perPage);
        rows = db.query(from + order + " LIMIT ? OFFSET ?", paged);
    }
    // The same conditions over the kept counts.
    const auto total = db.queryValue("SELECT COALESCE(SUM(total), 0) FROM migration_remap_mapping_counts WHERE " + where, params);

    std::vector<std::string> catalogIds;
    std::vector<std::string> holdingIds;
    for (const auto& row : rows) {
        const std::string table = plainText(row["target_table"]);
        if (row["target_id"].is_null()) continue;
        if (table == "catalogs") catalogIds.push_back(plainText(row["target_id"]));
        if (table == "library_catalogs") holdingIds.push_back(plainText(row["target_id"]));
    }
    const auto catalogKeys = groupKeys(db, "catalogs", "metadata_json", catalogIds);
    const auto holdingKeys = groupKeys(db, "library_catalogs", "local_metadata_json", holdingIds);

    Json mappings = Json::array();
    for (auto& row : rows) {
        const std::string table = plainText(row["target_table"]);
        const Json original = member(decode(row["metadata_json"]), "provenance_original_target_id");
        const Json legacyTarget = original.is_null() ? row["target_id"] : original;
        std::string identityKey = plainText(row["source_key"]);
        const auto& keys = table == "catalogs" ? catalogKeys : holdingKeys;
        if ((table == "catalogs" || table == "library_catalogs") && !row["target_id"].is_null()) {
            const auto found = keys.find(plainText(row["target_id"]));
            if (found != keys.end()) identityKey = found->second;
        }
        row["legacy_target_id"] = legacyTarget;
        row["original_legacy_target_id"] = legacyTarget;
        row["recorded_target_id"] = row["target_id"];
        row["identity_type"] = identityType(table);
        row["identity_key"] = identityKey;
        mappings.push_back(std::move(row));
    }
    return Json{{"legacy_run", *legacyRun},
                {"mappings", std::move(mappings)},
                {"total", total ? total->toJson() : Json(0)},
                {"page", page},
                {"per_page", perPage}};
}

}  // namespace shelvora::remap
