#include <string>

#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/migrations/shelf_location_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"

namespace shelvora::migrations {
namespace {


// A location record of the copy's organization and library whose code matches `location`
// without regard to case and surrounding blanks.
std::string matchingLocationExists(const std::string& copy, const std::string& location) {
    return "EXISTS (SELECT 1 FROM library_locations ll WHERE ll.tenant_id = " + copy +
           ".tenant_id AND ll.library_id = " + copy + ".library_id AND LOWER(TRIM(ll.code)) = LOWER(TRIM(" +
           location + ")))";
}

}  // namespace

void replaceManagedShelfLocationTriggers(sqlite::Connection& db) {
    db.execute("DROP TRIGGER IF EXISTS managed_shelf_location_insert");
    db.execute("DROP TRIGGER IF EXISTS managed_shelf_location_update");
    managedShelfLocationsStep(db);
}

void managedShelfLocationsStep(sqlite::Connection& db) {
    const auto columns = db.columnNames("copies");
    const auto has = [&](const char* name) {
        for (const auto& column : columns) {
            if (column == name) return true;
        }
        return false;
    };
    if (!has("shelf_location") || !has("tenant_id") || !has("library_id") || !has("deleted_at")) return;

    libraryLocationsStep(db);
    db.execute(
        "CREATE INDEX IF NOT EXISTS library_location_normalized_code "
        "ON library_locations(tenant_id, library_id, LOWER(TRIM(code)))");
    if (has("library_catalog_id")) {
        db.execute(
            "CREATE INDEX IF NOT EXISTS copies_location_code_lookup "
            "ON copies(tenant_id, library_id, LOWER(TRIM(shelf_location)), library_catalog_id)");
    }

    // The triggers keep the records current from their creation on: with them in place the stored
    // copies have been backfilled before.
    if (db.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = 'managed_shelf_location_insert'")) {
        return;
    }

    const std::string id(kSqlUuidV4);
    const std::string now = formatUtcIsoTimeMillis(currentStoreClock().now());
    db.execute(
        "INSERT INTO library_locations (id, tenant_id, library_id, code, created_at, updated_at) "
        "SELECT " + id + ", cp.tenant_id, cp.library_id, MIN(TRIM(cp.shelf_location)), ?1, ?1"
        " FROM copies cp "
        "WHERE cp.deleted_at IS NULL AND TRIM(COALESCE(cp.shelf_location, '')) <> '' AND NOT " +
        matchingLocationExists("cp", "cp.shelf_location") +
        " GROUP BY cp.tenant_id, cp.library_id, LOWER(TRIM(cp.shelf_location)) "
        "ON CONFLICT(library_id, code) DO NOTHING",
        {now});

    // A location a trigger makes takes the time of the copy row that made it: the store stamps
    // that row with its clock.
    std::string copyRowTime = "''";
    if (has("created_at")) copyRowTime = "COALESCE(NEW.created_at, '')";
    if (has("created_at") && has("updated_at")) copyRowTime = "COALESCE(NEW.updated_at, NEW.created_at, '')";
    const std::string body =
        " WHEN NEW.deleted_at IS NULL AND TRIM(COALESCE(NEW.shelf_location, '')) <> '' BEGIN "
        "INSERT INTO library_locations (id, tenant_id, library_id, code, created_at, updated_at) "
        "SELECT " + id + ", NEW.tenant_id, NEW.library_id, TRIM(NEW.shelf_location), " + copyRowTime + ", " +
        copyRowTime +
        " WHERE NOT " + matchingLocationExists("NEW", "NEW.shelf_location") +
        " ON CONFLICT(library_id, code) DO NOTHING; END";
    db.execute("CREATE TRIGGER managed_shelf_location_insert AFTER INSERT ON copies" + body);
    db.execute(
        "CREATE TRIGGER managed_shelf_location_update "
        "AFTER UPDATE OF shelf_location, library_id, tenant_id, deleted_at ON copies" +
        body);
}

namespace {

class ManagedShelfLocationsMigration final : public SqliteMigration {
public:
    ManagedShelfLocationsMigration()
        : SqliteMigration("2026_09_05_000010_managed_shelf_locations",
                          "Manage existing and newly entered shelf locations") {}

protected:
    void runUpAt(sqlite::Connection& executor, const Clock& clock) const override {
        const StoreClockScope scope(clock);
        managedShelfLocationsStep(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(ManagedShelfLocationsMigration)

}  // namespace shelvora::migrations
