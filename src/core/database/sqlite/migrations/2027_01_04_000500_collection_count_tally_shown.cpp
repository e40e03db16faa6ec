#include "core/database/sqlite/modules/collection_items/collection_count_tally.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The collections page's count filtered by type, and a limited librarian's, read every holding
// with its record at each load: the tally now keeps them too, so its triggers are made anew and
// every holding and record counted once here rather than at the first list read.
class CollectionCountTallyShownMigration final : public SqliteMigration {
public:
    CollectionCountTallyShownMigration()
        : SqliteMigration("2027_01_04_000500_collection_count_tally_shown",
                          "Keep the collections page's filtered item counts per library and material type") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureCollectionCountTally(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CollectionCountTallyShownMigration)

}  // namespace shelvora::migrations
