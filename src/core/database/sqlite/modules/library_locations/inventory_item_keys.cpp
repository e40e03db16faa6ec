#include "core/database/sqlite/modules/library_locations/inventory_item_keys.h"

#include <string>

#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_index_statistics.h"

namespace shelvora::library_locations {

void ensureInventoryItemKeys(sqlite::Connection& db) {
    if (!db.tableExists("inventory_session_items") || !db.tableExists("inventory_sessions")) return;
    sqlite::Savepoint savepoint(db, "inventory_item_keys");
    const bool added = !migrations::columnExists(db, "inventory_session_items", "expected_location_key");
    migrations::addMissingColumns(db, "inventory_session_items",
                                  {{"expected_location_key", "TEXT NOT NULL DEFAULT ''"},
                                   {"observed_location_key", "TEXT NOT NULL DEFAULT ''"}});
    if (added) {
        db.execute("UPDATE inventory_session_items SET expected_location_key = LOWER(TRIM(COALESCE(expected_location, ''))), "
                   "observed_location_key = LOWER(TRIM(COALESCE(observed_location, '')))");
        // Counters are kept from here on by adding each write's change, so they start from the
        // items themselves (an earlier upgrade marked loans on items without counting them).
        db.execute(
            "UPDATE inventory_sessions AS s SET scanned_count = t.scanned, in_circulation_count = t.circulating, "
            "found_count = t.found, missing_count = t.missing, misplaced_count = t.misplaced, "
            "unknown_count = t.unknown, expected_count = CASE WHEN s.location_codes IS NOT NULL THEN t.expected "
            "ELSE s.expected_count END FROM (SELECT session_id, "
            "SUM(scanned_at IS NOT NULL AND scanned_at <> '') AS scanned, SUM(in_circulation = 1) AS circulating, "
            "SUM(result = 'found') AS found, SUM(result = 'missing') AS missing, "
            "SUM(result = 'misplaced') AS misplaced, SUM(result = 'unknown') AS unknown, "
            "SUM(expected_in_session = 1) AS expected FROM inventory_session_items GROUP BY session_id) AS t "
            "WHERE t.session_id = s.id");
    }
    sqlite::createIndexWithStatistics(db, "inventory_items_session_expected_key",
                                      "inventory_session_items (session_id, expected_location_key)");
    // Most items are not seen yet and have no observed key: those stay out of the index, so that
    // its statistics tell how few items a shelf's key holds. A read names the same condition.
    sqlite::createIndexWithStatistics(
        db, "inventory_items_session_observed_key",
        "inventory_session_items (session_id, observed_location_key) WHERE observed_location_key <> ''");
    sqlite::createIndexWithStatistics(
        db, "inventory_items_session_order",
        std::string("inventory_session_items (session_id, (") + kInventoryResultRankSql +
            "), identifier COLLATE NOCASE, id)");
    // One result's items in list order; it also serves every lookup by session and result.
    sqlite::createIndexWithStatistics(db, "inventory_items_session_result_order",
                                      "inventory_session_items (session_id, result, identifier COLLATE NOCASE, id)");
    // Both older indexes are served by the ones above (the shelf one compared codes as stored,
    // which no read does).
    db.execute("DROP INDEX IF EXISTS inventory_items_session_result");
    db.execute("DROP INDEX IF EXISTS inventory_items_location_result");
    // A repeated unknown identifier is found among the check's few unknown items.
    sqlite::createIndexWithStatistics(db, "inventory_items_session_unknown",
                                      "inventory_session_items (session_id, identifier) WHERE copy_id IS NULL");
    savepoint.release();
}

}  // namespace shelvora::library_locations
