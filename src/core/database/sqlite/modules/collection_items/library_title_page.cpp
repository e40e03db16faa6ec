#include "core/database/sqlite/modules/collection_items/library_title_page.h"

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

namespace {

constexpr const char* kHoldingTitleIndex = "library_catalogs_library_list_title";
constexpr const char* kRecordTitleIndex = "idx_catalogs_title_lookup";

bool indexExists(sqlite::Connection& db, const char* name) {
    return db.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {std::string(name)})
        .has_value();
}

// Where the virtual rows' walk may stop, given the key of the last holding candidate: every
// virtual row past it sorts after a whole page of holdings. Keys compare as SQLite orders them:
// NULL, then numbers, then text, then blobs; a record's title is always text.
enum class RecordWalk { Whole, UpToKey, None };

RecordWalk recordWalkAfter(const sqlite::Row& lastHolding, bool ascending) {
    const auto& key = lastHolding["list_key"];
    if (key.is_string()) return RecordWalk::UpToKey;
    const bool sortsBeforeText = key.is_null() || key.is_number();
    if (ascending) return sortsBeforeText ? RecordWalk::None : RecordWalk::Whole;
    return sortsBeforeText ? RecordWalk::Whole : RecordWalk::None;
}

void appendSlots(Json& slots, const std::vector<sqlite::Row>& rows) {
    for (const auto& row : rows) {
        slots.push_back(Json::array({row["tenant_catalog_id"], row["catalog_id"], row["library_catalog_id"]}));
    }
}

}  // namespace

bool holdingTitleIndexExists(sqlite::Connection& db) { return indexExists(db, "library_catalogs_list_sort_title"); }

std::optional<std::string> libraryTitlePageCandidates(sqlite::Connection& db, const std::string& tenantId,
                                                      const std::string& libraryId, const WhereParts& where,
                                                      bool ascending, int rows) {
    if (!indexExists(db, kHoldingTitleIndex) || !indexExists(db, kRecordTitleIndex)) return std::nullopt;
    const std::string direction = ascending ? " ASC" : " DESC";

    // The library's holdings, each with its organization record only while that record is the
    // one the holding belongs to (the list shows a holding of a detached or other record alone).
    // The joins keep the index walk outermost whatever the statistics say.
    const std::string holdingSql =
        std::string("SELECT tc.id AS tenant_catalog_id, lc.catalog_id AS catalog_id, lc.id AS library_catalog_id, "
                    "lc.list_sort_title AS list_key FROM library_catalogs lc INDEXED BY ") +
        kHoldingTitleIndex +
        " CROSS JOIN catalogs c ON c.id = lc.catalog_id "
        "CROSS JOIN libraries l ON l.id = lc.library_id AND l.tenant_id = lc.tenant_id "
        "LEFT JOIN tenant_catalogs tc ON tc.id = lc.tenant_catalog_id AND tc.tenant_id = lc.tenant_id "
        "AND tc.catalog_id = lc.catalog_id AND tc.detached_at IS NULL "
        "LEFT JOIN library_catalog_copy_summary lcs ON lcs.library_catalog_id = lc.id "
        "WHERE lc.tenant_id = ? AND lc.library_id = ? AND lc.deleted_at IS NULL " +
        where.sql + " ORDER BY lc.list_sort_title" + direction + ", lc.rowid" + direction + " LIMIT ?";
    sqlite::Params holdingArgs{tenantId, libraryId};
    holdingArgs.insert(holdingArgs.end(), where.args.begin(), where.args.end());
    holdingArgs.emplace_back(rows);
    const auto holdings = db.query(holdingSql, holdingArgs);

    Json slots = Json::array();
    appendSlots(slots, holdings);
    const RecordWalk walk = static_cast<int>(holdings.size()) < rows ? RecordWalk::Whole
                                                                     : recordWalkAfter(holdings.back(), ascending);
    if (walk == RecordWalk::None) return slots.dump();

    // The organization's records the library does not hold, in their title order.
    std::string recordSql =
        std::string("SELECT tc.id AS tenant_catalog_id, tc.catalog_id AS catalog_id, NULL AS library_catalog_id, "
                    "c.primary_title AS list_key FROM catalogs c INDEXED BY ") +
        kRecordTitleIndex +
        " CROSS JOIN tenant_catalogs tc ON tc.tenant_id = ? AND tc.catalog_id = c.id AND tc.detached_at IS NULL "
        "CROSS JOIN libraries l ON l.id = ? AND l.tenant_id = tc.tenant_id "
        // No holding: lc stands for none (a probe of no row) so that the filters read as for a virtual row.
        "LEFT JOIN library_catalogs lc ON lc.rowid = NULL "
        "LEFT JOIN library_catalog_copy_summary lcs ON lcs.library_catalog_id = lc.id "
        "WHERE NOT EXISTS (SELECT 1 FROM library_catalogs held WHERE held.tenant_id = tc.tenant_id AND "
        "held.library_id = l.id AND held.tenant_catalog_id = tc.id AND held.catalog_id = tc.catalog_id AND "
        "held.deleted_at IS NULL) ";
    sqlite::Params recordArgs{tenantId, libraryId};
    if (walk == RecordWalk::UpToKey) {
        recordSql += ascending ? "AND c.primary_title <= ? " : "AND c.primary_title >= ? ";
        recordArgs.emplace_back(holdings.back()["list_key"].get<std::string>());
    }
    recordSql += where.sql + " ORDER BY c.primary_title" + direction + ", c.rowid" + direction + " LIMIT ?";
    recordArgs.insert(recordArgs.end(), where.args.begin(), where.args.end());
    recordArgs.emplace_back(rows);
    appendSlots(slots, db.query(recordSql, recordArgs));
    return slots.dump();
}

}  // namespace shelvora::collection
