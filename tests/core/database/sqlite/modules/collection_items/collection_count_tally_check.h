#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_count_tally.h"
#include "core/database/sqlite/modules/collection_items/collection_list_filter.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::testing {

// One line per type where `kept` and `counted` differ ("<list> <type>: kept k, counted n").
inline std::string typeCountDisagreements(const std::string& list, const std::map<std::string, std::int64_t>& kept,
                                          const std::map<std::string, std::int64_t>& counted) {
    std::set<std::string> types;
    for (const auto& [key, n] : counted) types.insert(key);
    for (const auto& [key, n] : kept) types.insert(key);
    std::string text;
    for (const auto& key : types) {
        const auto k = kept.contains(key) ? kept.at(key) : 0;
        const auto n = counted.contains(key) ? counted.at(key) : 0;
        if (k != n) text += list + " " + key + ": kept " + std::to_string(k) + ", counted " + std::to_string(n) + "\n";
    }
    return text;
}

// The same for the every-library list narrowed by each copy status and smart list the tally
// keeps, against the filtered count's own query with the list's own conditions
// ("<tenant> <library or *> filtered <narrowing> <type>: kept k, counted n").
inline std::string narrowedDisagreements(sqlite::Connection& db,
                                         const std::set<std::pair<std::string, std::string>>& lists,
                                         const std::string& shownLibrary) {
    struct Narrowing {
        const char* status;
        const char* smartList;
    };
    static constexpr Narrowing kNarrowings[] = {{"available", ""}, {"Lost", ""},    {" damaged ", ""},
                                                {"missing", ""},   {"withdrawn", ""}, {"issued", ""},
                                                {"", "popular"},   {"", "no_copies"}, {"", "missing_identifiers"}};
    std::string text;
    for (const auto& [tenant, library] : lists) {
        for (const auto& narrowing : kNarrowings) {
            collection::CollectionListFilter filter;
            if (*narrowing.status) filter.status = narrowing.status;
            if (*narrowing.smartList) filter.smartList = narrowing.smartList;
            const auto where = collection::collectionItemWhere(filter, std::nullopt, "2026-01-01");
            const auto selection = collection::collectionNarrowedTypeSelection(filter);
            const auto part = selection ? collection::keptCollectionCountPart(selection->statusToken, selection->smartList)
                                        : std::nullopt;
            if (!part) return std::string("no kept part for ") + narrowing.status + narrowing.smartList + "\n";
            sqlite::Params args{tenant};
            std::string sql = shownLibrary;
            sql.replace(sql.find(" WHERE lc.tenant_id"), 0,
                        " LEFT JOIN library_catalog_copy_summary lcs ON lcs.library_catalog_id = lc.id");
            if (!library.empty()) {
                sql += " AND l.id IN (?)";
                args.emplace_back(library);
            }
            sql += " " + where.sql + " GROUP BY 1";
            for (const auto& arg : where.args) args.push_back(arg);
            std::map<std::string, std::int64_t> count;
            for (const auto& row : db.query(sql, args)) count[row.at("type").get<std::string>()] = row.at("n").get<std::int64_t>();
            const auto kept = collection::keptFilteredCollectionCountsByType(
                db, tenant, library.empty() ? std::nullopt : std::optional(std::vector<std::string>{library}), part);
            if (!kept) return "not ready";
            text += typeCountDisagreements(tenant + " " + (library.empty() ? "*" : library) + " filtered " +
                                               narrowing.status + narrowing.smartList,
                                           *kept, count);
        }
    }
    return text;
}

// Where the kept collection counts and the list's own count disagree, per organization, list
// (every library, or one library: each library of the organization and each library a holding
// names) and material type, and the same for the every-library list as its filtered count tells
// it (all libraries, or a librarian limited to each such library: "filtered"), one line each
// ("<tenant> <library or *> [filtered] <type>: kept k, counted n");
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
    const std::string type = std::string(collection::kEffectiveMaterialType) + " AS type, COUNT(*) AS n";
    const std::string everyLibrary = "SELECT " + type +
                                     " FROM library_catalogs lc LEFT JOIN tenant_catalogs tc ON tc.id = "
                                     "lc.tenant_catalog_id WHERE lc.tenant_id = ? AND lc.deleted_at IS NULL";
    // As the filtered count joins them: the catalogue record, and the record of the same organization.
    const std::string shownLibrary = "SELECT " + type +
                                     " FROM library_catalogs lc INNER JOIN catalogs c ON c.id = lc.catalog_id LEFT "
                                     "JOIN tenant_catalogs tc ON tc.id = lc.tenant_catalog_id AND tc.tenant_id = "
                                     "lc.tenant_id LEFT JOIN libraries l ON l.id = lc.library_id WHERE lc.tenant_id = "
                                     "? AND lc.deleted_at IS NULL";
    for (const auto& [tenant, library, limited] : [&] {
             std::vector<std::tuple<std::string, std::string, bool>> all;
             for (const auto& [tenant, library] : lists) {
                 all.emplace_back(tenant, library, false);
                 all.emplace_back(tenant, library, true);
             }
             return all;
         }()) {
        std::map<std::string, std::int64_t> counted;
        const auto rows =
            limited && library.empty() ? db.query(shownLibrary + " GROUP BY 1", {tenant})
            : limited                  ? db.query(shownLibrary + " AND l.id IN (?) GROUP BY 1", {tenant, library})
            : library.empty()
                ? db.query(everyLibrary + " GROUP BY 1", {tenant})
                : db.query(collection::selectFromSelectedLibrarySlots(type, false, true) + " GROUP BY 1",
                           collection::selectedLibraryCollectionSlotArgs(tenant, library));
        for (const auto& row : rows) counted[row.at("type").get<std::string>()] = row.at("n").get<std::int64_t>();
        const auto kept = limited ? collection::keptFilteredCollectionCountsByType(
                                        db, tenant,
                                        library.empty() ? std::nullopt
                                                        : std::optional(std::vector<std::string>{library}))
                                  : collection::keptCollectionCountsByType(db, tenant, library);
        if (!kept) return "not ready";
        text += typeCountDisagreements(tenant + " " + (library.empty() ? "*" : library) + (limited ? " filtered" : ""),
                                       *kept, counted);
    }
    return text + narrowedDisagreements(db, lists, shownLibrary);
}

}  // namespace shelvora::testing
