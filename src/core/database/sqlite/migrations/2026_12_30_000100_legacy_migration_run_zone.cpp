#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A migration run keeps the zone its legacy days were read in, so a later remap reads them the same
// way after the organization's zone has changed. Runs made before keep none (the remap then reads
// the organization's zone, as it did).
class LegacyMigrationRunZoneMigration final : public SqliteMigration {
public:
    LegacyMigrationRunZoneMigration()
        : SqliteMigration("2026_12_30_000100_legacy_migration_run_zone",
                          "Keep the zone each legacy migration run read its dates in") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("legacy_migration_runs")) return;
        addMissingColumns(executor, "legacy_migration_runs", {{"timezone", "TEXT"}});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(LegacyMigrationRunZoneMigration)

}  // namespace shelvora::migrations
