#include "core/database/sqlite/modules/collection_items/holding_isbn_override_index.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The exact ISBN search of the collections list read the search text index's lists of the ISBN's
// trigrams, whose common ones ("978") name nearly every holding; the records are read by their
// ISBN indexes, and the few holdings that keep an ISBN of their own by these.
class HoldingIsbnOverrideIndexesMigration final : public SqliteMigration {
public:
    HoldingIsbnOverrideIndexesMigration()
        : SqliteMigration("2027_01_02_000500_holding_isbn_override_indexes",
                          "Index the holdings that keep an ISBN of their own by that value") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureHoldingIsbnOverrideIndexes(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(HoldingIsbnOverrideIndexesMigration)

}  // namespace shelvora::migrations
