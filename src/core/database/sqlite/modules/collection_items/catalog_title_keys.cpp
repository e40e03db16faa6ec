#include "core/database/sqlite/modules/collection_items/catalog_title_keys.h"

#include <algorithm>

#include "core/database/sqlite/modules/collection_items/bulk_import_rows.h"
#include "core/database/sqlite/sqlite_index_statistics.h"

namespace shelvora::collection {

namespace {
constexpr const char* kKeyIndex = "idx_catalogs_title_key";
// Records written without a key (by an older version, or restored from one) are found through
// this index, which holds nothing once every key is filled.
constexpr const char* kMissingIndex = "idx_catalogs_title_key_missing";
}  // namespace

void ensureCatalogTitleKeys(sqlite::Connection& db) {
    if (!db.tableExists("catalogs")) return;
    sqlite::Savepoint savepoint(db, "catalog_title_keys");
    const auto columns = db.columnNames("catalogs");
    if (std::find(columns.begin(), columns.end(), "title_key") == columns.end()) {
        db.execute("ALTER TABLE catalogs ADD COLUMN title_key TEXT");
    }
    sqlite::createIndexWithStatistics(db, kMissingIndex, "catalogs (id) WHERE title_key IS NULL");
    const auto missing = db.query("SELECT id, primary_title FROM catalogs WHERE title_key IS NULL");
    if (!missing.empty()) {
        const sqlite::StatementCacheScope statements(db);
        for (const auto& row : missing) {
            db.execute("UPDATE catalogs SET title_key = ? WHERE id = ?",
                       {catalogTitleKey(scalarText(member(row, "primary_title"))), scalarText(row["id"])});
        }
    }
    sqlite::createIndexWithStatistics(db, kKeyIndex, "catalogs (title_key)");
    savepoint.release();
}

}  // namespace shelvora::collection
