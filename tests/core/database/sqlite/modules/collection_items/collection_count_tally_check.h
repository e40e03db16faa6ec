#pragma once

#include <set>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_count_tally.h"
#include "core/database/sqlite/modules/collection_items/collection_list_filter.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::testing {

// Where the kept collection counts and the list's own count disagree, per organization, list
// (every library, or one library: each library of the organization and each library a holding
// names) and material type, one line each ("<tenant> <library or *> <type>: kept k, counted n");
// empty when they agree everywhere, "not ready" when the tally is not in place.
inline std::string collectionCountTallyDisagreements(sqlite::Connection& db) {
    if (!collection::collectionCountTallyReady(db)) return "not ready";
    std::set<std::pair<std::string, std::string>> lists;
    for (const auto& row : db.query("SELECT tenant_id, id AS library_id FROM libraries UNION SELECT tenant_id, "
                                    "library_id FROM library_catalogs UNION SELECT tenant_id, '' FROM "
                                    "tenant_catalogs UNION SELECT tenant_id, '' FROM library_catalogs")) {
        if (!row.at("tenant_id").is_string() || !row.at("library_id").is_string()) continue;
        lists.emplace(row.at("tenant_id").get<std::string>(), row.at("library_id").get<std::string>());
        lists.emplace(row.at("tenant_id").get<std::string>(), "");
    }
    std::string text;
    for (const auto& [tenant, library] : lists) {
        std::map<std::string, std::int64_t> counted;
        const std::string type = std::string(collection::kEffectiveMaterialType) + " AS type, COUNT(*) AS n";
        const auto rows =
            library.empty()
                ? db.query("SELECT " + type + " FROM library_catalogs lc LEFT JOIN tenant_catalogs tc ON tc.id = "
                           "lc.tenant_catalog_id WHERE lc.tenant_id = ? AND lc.deleted_at IS NULL GROUP BY 1",
                           {tenant})
                : db.query(collection::selectFromSelectedLibrarySlots(type, false, true) + " GROUP BY 1",
                           collection::selectedLibraryCollectionSlotArgs(tenant, library));
        for (const auto& row : rows) counted[row.at("type").get<std::string>()] = row.at("n").get<std::int64_t>();
        const auto kept = collection::keptCollectionCountsByType(db, tenant, library);
        if (!kept) return "not ready";
        std::set<std::string> types;
        for (const auto& [key, n] : counted) types.insert(key);
        for (const auto& [key, n] : *kept) types.insert(key);
        for (const auto& key : types) {
            const auto k = kept->contains(key) ? kept->at(key) : 0;
            const auto n = counted.contains(key) ? counted.at(key) : 0;
            if (k != n) {
                text += tenant + " " + (library.empty() ? "*" : library) + " " + key + ": kept " + std::to_string(k) +
                        ", counted " + std::to_string(n) + "\n";
            }
        }
    }
    return text;
}

}  // namespace shelvora::testing
