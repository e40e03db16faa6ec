#include "core/database/sqlite/modules/collection_items/catalog_title_keys.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Every catalogue record gets its stored title key, filled once for the records already there,
// so that imports find records by title through an index.
class CatalogTitleKeysMigration final : public SqliteMigration {
public:
    CatalogTitleKeysMigration()
        : SqliteMigration("2026_12_18_000170_catalog_title_keys", "Store an indexed title key on catalogue records") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureCatalogTitleKeys(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CatalogTitleKeysMigration)

}  // namespace shelvora::migrations
