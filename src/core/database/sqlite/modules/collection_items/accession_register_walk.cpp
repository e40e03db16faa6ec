#include "core/database/sqlite/modules/collection_items/accession_register_walk.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

// The register's default order as its index holds it, and a position in it as bound values (the
// engine ranges the index only over values, not over a copy's row read by a subquery).
constexpr const char* kOrderIndex = "idx_copies_register_order";
constexpr const char* kOrderKey = "(cp.accession_number, cp.id)";
constexpr const char* kKey = "(? COLLATE NOCASE, ?)";

// A copy's accession number and id as stored.
struct OrderKey {
    sqlite::Value accession;
    sqlite::Value id;
};

OrderKey orderKeyOf(sqlite::Connection& db, std::int64_t rowid) {
    const auto accession = db.queryValue("SELECT accession_number FROM copies WHERE rowid = ?", {rowid});
    const auto id = db.queryValue("SELECT id FROM copies WHERE rowid = ?", {rowid});
    return {accession.value_or(sqlite::Value()), id.value_or(sqlite::Value())};
}

std::optional<std::int64_t> walkNumber(const std::optional<sqlite::Value>& value) {
    if (!value || !std::holds_alternative<std::int64_t>(value->storage())) return std::nullopt;
    return std::get<std::int64_t>(value->storage());
}

// The libraries the organization's numbered live copies name (listed or not), one step of the
// order index each.
std::vector<sqlite::Value> walkedLibraries(SqliteDatabase& database, const std::string& tenantId,
                                           const std::optional<std::vector<std::string>>& named) {
    if (named) return {named->begin(), named->end()};
    return database.withConnection([&](sqlite::Connection& db) {
        const std::string numbered = std::string(" FROM copies INDEXED BY ") + kOrderIndex +
                                     " WHERE tenant_id = ? AND deleted_at IS NULL AND accession_number <> ''";
        std::vector<sqlite::Value> libraries;
        sqlite::Value after;
        for (bool first = true;; first = false) {
            const auto next = first ? db.queryValue("SELECT MIN(library_id)" + numbered, {tenantId})
                                    : db.queryValue("SELECT MIN(library_id)" + numbered + " AND library_id > ?",
                                                    {tenantId, after});
            if (!next || next->isNull()) return libraries;
            libraries.push_back(*next);
            after = *next;
        }
    });
}

}  // namespace

RegisterWalk walkRegisterInRanges(SqliteDatabase& database, const AccessionRegisterConditions& conditions,
                                  const std::string& tenantId,
                                  const std::optional<std::vector<std::string>>& libraries, bool ascending,
                                  std::int64_t needed, long long entriesPerRead) {
    const std::string direction = ascending ? " ASC" : " DESC";
    const std::string order = std::string(" ORDER BY cp.accession_number COLLATE NOCASE") + direction + ", cp.id" + direction;
    const std::string after = std::string(" AND ") + kOrderKey + (ascending ? " > " : " < ") + kKey;
    const std::string upTo = std::string(" AND ") + kOrderKey + (ascending ? " <= " : " >= ") + kKey;
    // The index alone gives where a range ends; the copies are the outer loop of the tests, each
    // finding its holding and record by key.
    const std::string rangeEnd = std::string("SELECT cp.rowid FROM copies cp INDEXED BY ") + kOrderIndex +
                                 " WHERE cp.tenant_id = ? AND cp.library_id = ? AND cp.deleted_at IS NULL AND "
                                 "cp.accession_number <> ''";
    std::vector<std::string> where = conditions.copy;
    where.emplace_back("lc.deleted_at IS NULL");
    where.insert(where.end(), conditions.holding.begin(), conditions.holding.end());
    where.emplace_back("cp.library_id = ?");
    const std::string tested = std::string(" FROM copies cp INDEXED BY ") + kOrderIndex +
                               " CROSS JOIN library_catalogs lc ON lc.id = cp.library_catalog_id CROSS JOIN catalogs c "
                               "ON c.id = lc.catalog_id LEFT JOIN libraries l ON l.id = cp.library_id WHERE " +
                               join(where, " AND ");
    sqlite::Params testArgs = conditions.copyArgs;
    testArgs.insert(testArgs.end(), conditions.holdingArgs.begin(), conditions.holdingArgs.end());

    RegisterWalk walk;
    for (const auto& library : walkedLibraries(database, tenantId, libraries)) {
        std::optional<OrderKey> from;
        std::int64_t wanted = std::max<std::int64_t>(needed, 0);
        for (bool last = false; !last;) {
            database.withConnection([&](sqlite::Connection& db) {
                const auto bind = [](sqlite::Params& args, const std::optional<OrderKey>& key) {
                    if (!key) return;
                    args.push_back(key->accession);
                    args.push_back(key->id);
                };
                sqlite::Params endArgs{tenantId, library};
                bind(endArgs, from);
                endArgs.emplace_back(std::max(1LL, entriesPerRead) - 1);
                const auto endRow = walkNumber(
                    db.queryValue(rangeEnd + (from ? after : "") + order + " LIMIT 1 OFFSET ?", endArgs));
                std::optional<OrderKey> end;
                if (endRow) end = orderKeyOf(db, *endRow);
                last = !end;
                sqlite::Params args = testArgs;
                args.push_back(library);
                bind(args, from);
                bind(args, end);
                const std::string range = tested + (from ? after : "") + (end ? upTo : "");
                if (wanted > 0) {
                    sqlite::Params pageArgs = args;
                    pageArgs.emplace_back(wanted);
                    std::optional<std::int64_t> lastTaken;
                    for (const auto& row : db.query("SELECT cp.rowid AS r" + range + order + " LIMIT ?", pageArgs)) {
                        lastTaken = row.at("r").get<std::int64_t>();
                        walk.pageCandidates.push_back(*lastTaken);
                        --wanted;
                    }
                    if (wanted == 0 && lastTaken) {
                        // Copies sharing the last one's number may come before it in the page's
                        // order (ids ascend whichever way the numbers go): all of them are kept.
                        sqlite::Params tieArgs = testArgs;
                        tieArgs.push_back(library);
                        tieArgs.push_back(orderKeyOf(db, *lastTaken).accession);
                        for (const auto& row :
                             db.query("SELECT cp.rowid AS r" + tested + " AND cp.accession_number = ? COLLATE NOCASE",
                                      tieArgs)) {
                            walk.pageCandidates.push_back(row.at("r").get<std::int64_t>());
                        }
                    }
                }
                walk.total += walkNumber(db.queryValue("SELECT COUNT(*)" + range, args)).value_or(0);
                from = end;
            });
        }
    }
    std::sort(walk.pageCandidates.begin(), walk.pageCandidates.end());
    walk.pageCandidates.erase(std::unique(walk.pageCandidates.begin(), walk.pageCandidates.end()),
                              walk.pageCandidates.end());
    return walk;
}

}  // namespace shelvora::collection
