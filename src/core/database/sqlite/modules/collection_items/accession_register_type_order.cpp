#include "core/database/sqlite/modules/collection_items/accession_register_type_order.h"

#include <algorithm>
#include <set>

#include "core/database/sqlite/modules/collection_items/accession_register_groups.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/copy_register_count.h"
#include "core/database/sqlite/modules/collection_items/copy_register_status_index.h"

namespace shelvora::collection {

namespace {

constexpr const char* kHoldingTypeIndex = "idx_library_catalogs_material_scope";
// Past this many rows asked of each library (a deep page) the type's copies are read through its
// holdings and sorted.
constexpr std::int64_t kMostRowsWalkedForAType = 1000;

const RegisterGroupColumn& typeColumn() {
    static const RegisterGroupColumn column{
        "lc.material_type_key", kHoldingTypeIndex,
        " FROM library_catalogs lc INDEXED BY idx_library_catalogs_material_scope WHERE lc.tenant_id = ?"};
    return column;
}

// The first `needed` copies of `library` (in accession order, then id) whose holding has the
// type, or none when more than the walk's most were walked without finding them.
std::optional<std::vector<std::int64_t>> walkLibrary(sqlite::Connection& db, const std::optional<std::string>& library,
                                                     const std::optional<sqlite::Value>& type, const std::string& where,
                                                     const sqlite::Params& args, std::int64_t needed,
                                                     const RegisterTypeWalk& walk) {
    const Json wanted = type ? type->toJson() : Json(nullptr);
    std::vector<std::int64_t> found;
    std::set<std::int64_t> foundRows;
    std::int64_t walked = 0;
    std::int64_t chunk = walk.firstRead > 0 ? walk.firstRead : std::max<std::int64_t>(2 * needed, 32);
    // Each read after the first starts at the last number read: the copies with that number are
    // read again, and only those not yet found can be taken.
    std::optional<std::string> from;
    while (walked < walk.mostWalked) {
        sqlite::Params walkArgs;
        std::string sql = std::string("SELECT cp.rowid AS copy_row, cp.accession_number AS number, ") +
                          "lc.material_type_key AS type FROM copies cp INDEXED BY " + kCopiesLiveAccessionIndex +
                          " LEFT JOIN library_catalogs lc ON lc.id = cp.library_catalog_id WHERE " +
                          (library ? "cp.library_id = ?" : "cp.library_id IS NULL") +
                          " AND cp.accession_number > ''";
        if (library) walkArgs.emplace_back(*library);
        if (from) {
            sql += " AND cp.accession_number >= ?";
            walkArgs.emplace_back(*from);
        }
        walkArgs.insert(walkArgs.end(), args.begin(), args.end());
        walkArgs.emplace_back(static_cast<long long>(chunk));
        const auto rows =
            db.query(sql + " AND " + where + " ORDER BY cp.accession_number ASC, cp.id ASC LIMIT ?", walkArgs);
        for (const auto& row : rows) {
            ++walked;
            // Only text numbers are walked on; any other kind has the type's copies sorted.
            if (!row["number"].is_string()) return std::nullopt;
            const auto copyRow = row["copy_row"].get<std::int64_t>();
            if (row["type"] != wanted || !foundRows.insert(copyRow).second) continue;
            found.push_back(copyRow);
            if (static_cast<std::int64_t>(found.size()) == needed) return found;
        }
        if (static_cast<std::int64_t>(rows.size()) < chunk) return found;  // the library's end
        from = rows.back()["number"].get<std::string>();
        chunk = std::min<std::int64_t>(chunk * 2, walk.mostWalked);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::int64_t>> registerTypePage(sqlite::Connection& db, const std::string& tenantId,
                                                          bool ascending, const std::string& where,
                                                          const sqlite::Params& args,
                                                          const std::optional<std::vector<std::string>>& libraries,
                                                          int limit, int offset, RegisterTypeWalk walk) {
    for (const char* index : {kHoldingTypeIndex, kCopiesLiveAccessionIndex, kCopiesOfHoldingIndex}) {
        if (!db.schemaObjectExists("index", index)) return std::nullopt;
    }
    auto walked = copyRegisterLibraries(db, tenantId);
    if (!walked) return std::nullopt;
    if (libraries) {
        // Only the listed libraries are walked: another's copies would all be walked to find none.
        std::erase_if(*walked, [&](const std::optional<std::string>& id) {
            return !id || std::find(libraries->begin(), libraries->end(), *id) == libraries->end();
        });
    }
    RegisterValueWalk types(db, typeColumn(), tenantId, ascending);
    const auto next = [&]() -> std::optional<RegisterGroup> {
        const auto type = types.next();
        if (!type) return std::nullopt;
        RegisterGroup group = types.groupOf(*type);
        // The type's copies through its holdings: counted when a deep page passes them, sorted
        // when the walk finds them too rarely.
        group.from = std::string("library_catalogs lc INDEXED BY ") + kHoldingTypeIndex + " CROSS JOIN copies cp INDEXED BY " +
                     kCopiesOfHoldingIndex + " ON cp.library_catalog_id = lc.id";
        group.test = "lc.tenant_id = ? AND " + group.test;
        group.args.insert(group.args.begin(), sqlite::Value(tenantId));
        group.read = [&, value = *type, from = group.from, test = group.test,
                      testArgs = group.args](int want, std::int64_t skip) -> std::vector<std::int64_t> {
            const std::int64_t needed = skip + want;
            std::vector<std::int64_t> candidates;
            bool walkedAll = needed <= kMostRowsWalkedForAType;
            for (std::size_t i = 0; walkedAll && i < walked->size(); ++i) {
                const auto rows = walkLibrary(db, (*walked)[i], value, where, args, needed, walk);
                if (!rows) {
                    walkedAll = false;
                    break;
                }
                candidates.insert(candidates.end(), rows->begin(), rows->end());
            }
            std::string sql;
            sqlite::Params readArgs;
            if (walkedAll) {
                sql = "SELECT cp.rowid AS copy_row FROM copies cp WHERE cp.rowid IN (SELECT value FROM json_each(?))";
                readArgs.emplace_back(Json(candidates).dump());
            } else {
                sql = "SELECT cp.rowid AS copy_row FROM " + from + " WHERE " + test + " AND " + where;
                readArgs = testArgs;
                readArgs.insert(readArgs.end(), args.begin(), args.end());
            }
            readArgs.emplace_back(want);
            readArgs.emplace_back(static_cast<long long>(skip));
            std::vector<std::int64_t> page;
            for (const auto& row : db.query(sql + " ORDER BY cp.accession_number ASC, cp.id ASC LIMIT ? OFFSET ?", readArgs)) {
                page.push_back(row["copy_row"].get<std::int64_t>());
            }
            return page;
        };
        return group;
    };
    return registerGroupsPage(db, next, where, args, limit, offset);
}

}  // namespace shelvora::collection
