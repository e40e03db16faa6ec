#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

class InventorySessionsMigration final : public SqliteMigration {
public:
    InventorySessionsMigration()
        : SqliteMigration("2026_09_05_000001_inventory_sessions",
                          "Add shelf stock verification sessions and discrepancies") {}

protected:
    void runUp(sqlite::Connection& db) const override {
        db.execute(
            "CREATE TABLE IF NOT EXISTS inventory_sessions ("
            "id TEXT PRIMARY KEY, "
            "tenant_id TEXT NOT NULL, "
            "library_id TEXT NOT NULL, "
            "location_code TEXT NOT NULL, "
            "name TEXT NOT NULL, "
            "status TEXT NOT NULL DEFAULT 'active', "
            "expected_count INTEGER NOT NULL DEFAULT 0, "
            "scanned_count INTEGER NOT NULL DEFAULT 0, "
            "found_count INTEGER NOT NULL DEFAULT 0, "
            "missing_count INTEGER NOT NULL DEFAULT 0, "
            "misplaced_count INTEGER NOT NULL DEFAULT 0, "
            "unknown_count INTEGER NOT NULL DEFAULT 0, "
            "created_by TEXT, "
            "completed_by TEXT, "
            "started_at TEXT NOT NULL, "
            "completed_at TEXT, "
            "created_at TEXT NOT NULL, "
            "updated_at TEXT NOT NULL)");
        db.execute(
            "CREATE TABLE IF NOT EXISTS inventory_session_items ("
            "id TEXT PRIMARY KEY, "
            "session_id TEXT NOT NULL, "
            "tenant_id TEXT NOT NULL, "
            "library_id TEXT NOT NULL, "
            "copy_id TEXT, "
            "identifier TEXT, "
            "expected_location TEXT, "
            "observed_location TEXT, "
            "result TEXT NOT NULL DEFAULT 'pending', "
            "resolution TEXT, "
            "note TEXT, "
            "scanned_by TEXT, "
            "resolved_by TEXT, "
            "scanned_at TEXT, "
            "resolved_at TEXT, "
            "created_at TEXT NOT NULL, "
            "updated_at TEXT NOT NULL)");
        db.execute(
            "CREATE INDEX IF NOT EXISTS inventory_sessions_scope_status "
            "ON inventory_sessions(tenant_id, library_id, status)");
        db.execute(
            "CREATE INDEX IF NOT EXISTS inventory_sessions_scope_started "
            "ON inventory_sessions(tenant_id, library_id, started_at)");
        db.execute(
            "CREATE INDEX IF NOT EXISTS inventory_items_session_result "
            "ON inventory_session_items(session_id, result)");
        db.execute(
            "CREATE INDEX IF NOT EXISTS inventory_items_scope_copy "
            "ON inventory_session_items(tenant_id, library_id, copy_id)");
        db.execute(
            "CREATE UNIQUE INDEX IF NOT EXISTS inventory_items_session_copy_unique "
            "ON inventory_session_items(session_id, copy_id) WHERE copy_id IS NOT NULL");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(InventorySessionsMigration)

}  // namespace shelvora::migrations
