#include "core/database/sqlite/migrations/shelf_location_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {

void libraryLocationsStep(sqlite::Connection& db) {
    db.execute(
        "CREATE TABLE IF NOT EXISTS library_locations ("
        "id TEXT PRIMARY KEY, "
        "tenant_id TEXT NOT NULL, "
        "library_id TEXT NOT NULL, "
        "code TEXT NOT NULL COLLATE NOCASE, "
        "name TEXT, "
        "description TEXT, "
        "image_path TEXT, "
        "created_by TEXT, "
        "updated_by TEXT, "
        "created_at TEXT NOT NULL, "
        "updated_at TEXT NOT NULL)");
    db.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS library_location_code_unique "
        "ON library_locations(library_id, code COLLATE NOCASE)");
    db.execute("CREATE INDEX IF NOT EXISTS library_location_scope ON library_locations(tenant_id, library_id, code)");
}

namespace {

class LibraryLocationsMigration final : public SqliteMigration {
public:
    LibraryLocationsMigration()
        : SqliteMigration("2026_09_04_000001_library_locations", "Add library-scoped rack locations and images") {}

protected:
    void runUp(sqlite::Connection& executor) const override { libraryLocationsStep(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(LibraryLocationsMigration)

}  // namespace shelvora::migrations
