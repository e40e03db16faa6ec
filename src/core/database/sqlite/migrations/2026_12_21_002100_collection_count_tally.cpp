#include "core/database/sqlite/modules/collection_items/collection_count_tally.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The collections page's total counted every holding, or every record and holding of a library,
// with a lookup per row at each load: a tally kept by triggers answers it, an existing store's
// holdings and records counted once here.
class CollectionCountTallyMigration final : public SqliteMigration {
public:
    CollectionCountTallyMigration()
        : SqliteMigration("2026_12_21_002100_collection_count_tally",
                          "Keep the collections page's item counts per library and material type") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureCollectionCountTally(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CollectionCountTallyMigration)

}  // namespace shelvora::migrations
