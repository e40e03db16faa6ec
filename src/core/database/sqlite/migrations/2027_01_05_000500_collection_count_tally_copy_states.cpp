#include "core/database/sqlite/modules/collection_items/collection_count_tally.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The collections page's counts by a copy status and its smart lists of holdings with copies,
// without copies and without identifiers read every holding with its summary at each click: the
// tally now keeps them too, so its triggers are made anew and every holding counted once here
// rather than at the first list read.
class CollectionCountTallyCopyStatesMigration final : public SqliteMigration {
public:
    CollectionCountTallyCopyStatesMigration()
        : SqliteMigration("2027_01_05_000500_collection_count_tally_copy_states",
                          "Keep the collections page's item counts by copy status and smart list") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureCollectionCountTally(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CollectionCountTallyCopyStatesMigration)

}  // namespace shelvora::migrations
