#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

class StockVerificationScopeMigration final : public SqliteMigration {
public:
    StockVerificationScopeMigration()
        : SqliteMigration("2026_10_30_000001_stock_verification_scope",
                          "Multi-location stock checks and manual verification") {}

protected:
    void runUp(sqlite::Connection& db) const override {
        addMissingColumns(db, "inventory_sessions",
                          {{"location_codes", "TEXT"}, {"in_circulation_count", "INTEGER NOT NULL DEFAULT 0"}});
        addMissingColumns(db, "inventory_session_items",
                          {{"expected_in_session", "INTEGER NOT NULL DEFAULT 1"},
                           {"verification_method", "TEXT"},
                           {"verified_at", "TEXT"},
                           {"title_snapshot", "TEXT"},
                           {"in_circulation", "INTEGER NOT NULL DEFAULT 0"}});
        db.execute(
            "CREATE INDEX IF NOT EXISTS inventory_items_location_result "
            "ON inventory_session_items(session_id, expected_location, result)");
        db.execute("UPDATE inventory_session_items SET in_circulation=1 WHERE result='in_circulation'");
        // Sessions over one location (no location list) did not expect items without a copy, nor
        // items whose recorded location is another one.
        db.execute(
            "UPDATE inventory_session_items SET expected_in_session=0 "
            "WHERE session_id IN (SELECT id FROM inventory_sessions WHERE location_codes IS NULL) "
            "AND (copy_id IS NULL OR EXISTS (SELECT 1 FROM inventory_sessions s "
            "WHERE s.id=inventory_session_items.session_id "
            "AND LOWER(TRIM(COALESCE(inventory_session_items.expected_location,'')))<>LOWER(TRIM(s.location_code))))");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(StockVerificationScopeMigration)

}  // namespace shelvora::migrations
