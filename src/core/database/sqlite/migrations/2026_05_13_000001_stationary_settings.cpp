#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The organization's stationery settings, kept as one JSON object on its tenants row. Databases
// created from the baseline already have the column; older ones gain it here.
class StationarySettingsMigration final : public SqliteMigration {
public:
    StationarySettingsMigration()
        : SqliteMigration("2026_05_13_000001_stationary_settings", "Add tenant stationary settings JSON") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        addMissingColumns(executor, "tenants", {{"stationary_settings", "TEXT"}});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(StationarySettingsMigration)

}  // namespace shelvora::migrations
