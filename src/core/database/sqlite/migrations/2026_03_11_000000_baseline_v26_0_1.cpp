#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"
#include "core/database/sqlite/sqlite_schema.h"

namespace shelvora::migrations {
namespace {

// Brings every database onto the baseline tables. Its statements are idempotent, so on a database
// that the creating open has just made it changes nothing.
class Migration_26_0_1_Baseline final : public SqliteMigration {
public:
    Migration_26_0_1_Baseline()
        : SqliteMigration("2026_03_11_000000_baseline_v26_0_1", "Baseline schema for Version 26.0.1") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        SqliteSchema::onCreate(executor, SqliteSchema::kSchemaVersion);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(Migration_26_0_1_Baseline)

}  // namespace shelvora::migrations
