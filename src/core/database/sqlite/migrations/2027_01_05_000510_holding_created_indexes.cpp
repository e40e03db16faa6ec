#include "core/database/sqlite/modules/collection_items/holding_created_indexes.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The collections page's "recent" count compared the creation time of every holding of the
// organization at each click; these indexes hold the live holdings by that time.
class HoldingCreatedIndexesMigration final : public SqliteMigration {
public:
    HoldingCreatedIndexesMigration()
        : SqliteMigration("2027_01_05_000510_holding_created_indexes",
                          "Index the live holdings by their creation time") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureHoldingCreatedIndexes(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(HoldingCreatedIndexesMigration)

}  // namespace shelvora::migrations
