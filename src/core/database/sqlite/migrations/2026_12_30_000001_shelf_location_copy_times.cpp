#include "core/database/sqlite/migrations/shelf_location_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The shelf location triggers stamped the engine's own time: they now take their copy row's,
// which the store writes with its clock.
class ShelfLocationCopyTimesMigration final : public SqliteMigration {
public:
    ShelfLocationCopyTimesMigration()
        : SqliteMigration("2026_12_30_000001_shelf_location_copy_times",
                          "Stamp managed shelf locations with their copy's time") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.queryValue(
                "SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = 'managed_shelf_location_insert'")) {
            return;
        }
        replaceManagedShelfLocationTriggers(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(ShelfLocationCopyTimesMigration)

}  // namespace shelvora::migrations
