#include <algorithm>
#include <string>
#include <vector>

#include "core/database/sqlite/migrations/collection_catalogue_steps.h"
#include "core/database/sqlite/scoped_catalog_sql.h"
#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/modules/collection_items/holding_upkeep_deferral.h"
#include "core/database/sqlite/modules/collection_items/record_holdings_condition.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The scoped title of the library_catalogs row with the given rowid (an SQL expression).
std::string scopedTitleOfRow(const std::string& rowid) {
    return "(SELECT " + ScopedCatalogSql::title() +
           " FROM library_catalogs lc INNER JOIN catalogs c ON c.id = lc.catalog_id WHERE lc.rowid = " + rowid + ")";
}

}  // namespace

std::string collectionListSortTitleValue(const std::string& rowid) { return scopedTitleOfRow(rowid); }

std::string collectionListSortTitleOfHolding() {
    return "(SELECT " + ScopedCatalogSql::title() + " FROM catalogs c WHERE c.id = lc.catalog_id)";
}

void collectionListKeysStep(sqlite::Connection& db) {
    if (!db.tableExists("catalogs") || !db.tableExists("library_catalogs") || !db.tableExists("copies") ||
        !db.tableExists("copy_identifiers")) {
        return;
    }
    const auto columns = db.columnNames("library_catalogs");
    if (!hasColumnNamed(columns, "local_metadata_json") || !hasColumnNamed(columns, "deleted_at")) return;
    // No declared type: the key keeps the value's own type, so it orders exactly as the title does.
    if (!hasColumnNamed(columns, "list_sort_title")) {
        db.execute("ALTER TABLE library_catalogs ADD COLUMN list_sort_title");
        db.execute("UPDATE library_catalogs SET list_sort_title = " + scopedTitleOfRow("library_catalogs.rowid"));
    }
    db.execute(
        "CREATE INDEX IF NOT EXISTS library_catalogs_list_sort_title ON library_catalogs(tenant_id, "
        "list_sort_title) WHERE deleted_at IS NULL");
    // One library's list walks its own holdings in title order.
    db.execute(
        "CREATE INDEX IF NOT EXISTS library_catalogs_library_list_title ON library_catalogs(tenant_id, library_id, "
        "list_sort_title) WHERE deleted_at IS NULL");
    db.execute("CREATE INDEX IF NOT EXISTS library_catalogs_catalog_lookup ON library_catalogs(catalog_id)");
    const std::string refreshNew = " BEGIN UPDATE library_catalogs SET list_sort_title = " +
                                   scopedTitleOfRow("NEW.rowid") + " WHERE rowid = NEW.rowid; END";
    // A bulk write of holdings works the new rows' titles out once at its end; a row inserted
    // with its title already right is not written a second time.
    collection::ensureHoldingUpkeepDeferral(db);
    db.execute("CREATE TRIGGER IF NOT EXISTS library_catalogs_list_sort_insert AFTER INSERT ON library_catalogs" +
               collection::holdingInsertTriggerWhen(db, "library_catalogs_list_sort_insert", "list_sort_title",
                                                    scopedTitleOfRow("NEW.rowid")) +
               refreshNew);
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS library_catalogs_list_sort_update AFTER UPDATE OF local_metadata_json, "
        "catalog_id ON library_catalogs" +
        refreshNew);
    const std::string refreshHoldings = " BEGIN UPDATE library_catalogs SET list_sort_title = " +
                                        scopedTitleOfRow("library_catalogs.rowid") + " WHERE catalog_id = NEW.id; END";
    // A new record with no holding yet has no list title to set.
    const std::string hasHoldings = collection::recordHasHoldings("NEW.id");
    collection::dropTriggerWithout(db, "catalogs_list_sort_insert", hasHoldings);
    db.execute("CREATE TRIGGER IF NOT EXISTS catalogs_list_sort_insert AFTER INSERT ON catalogs WHEN " + hasHoldings +
               refreshHoldings);
    db.execute("CREATE TRIGGER IF NOT EXISTS catalogs_list_sort_update AFTER UPDATE OF primary_title ON catalogs" +
               refreshHoldings);

    // Exact identifier probes of the list search compare the lower-cased current value.
    db.execute(
        "CREATE INDEX IF NOT EXISTS copy_identifiers_current_value_search ON copy_identifiers(LOWER(value)) "
        "WHERE is_current = 1 AND removed_at IS NULL");
    // The accession register's default order. No read took the organization-wide exact accession
    // index once kept here (the register's exact search is planned on the library accession
    // indexes), so it is no longer made.
    db.execute(
        "CREATE INDEX IF NOT EXISTS copies_register_accession_order ON copies(tenant_id, accession_number "
        "COLLATE NOCASE, id) WHERE deleted_at IS NULL");
}

namespace {

class CollectionListKeysMigration final : public SqliteMigration {
public:
    CollectionListKeysMigration()
        : SqliteMigration("2026_11_25_000001_collection_list_keys", "Store collection list sort keys and lookups") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collectionListKeysStep(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CollectionListKeysMigration)

}  // namespace shelvora::migrations
