#include "core/database/sqlite/modules/library_locations/inventory_item_keys.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Stock check items get stored shelf keys, filled once for the items already there, and the
// indexes that read one shelf of a check and its list order without passing over the whole check.
class InventoryItemLocationKeysMigration final : public SqliteMigration {
public:
    InventoryItemLocationKeysMigration()
        : SqliteMigration("2026_12_20_000710_inventory_item_location_keys",
                          "Index stock check items by shelf and list order") {}

protected:
    void runUp(sqlite::Connection& db) const override { library_locations::ensureInventoryItemKeys(db); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(InventoryItemLocationKeysMigration)

}  // namespace shelvora::migrations
