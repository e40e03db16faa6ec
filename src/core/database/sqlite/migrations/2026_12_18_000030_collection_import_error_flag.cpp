#include "core/database/sqlite/modules/collection_items/import_error_flag.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Whether each staged import row carries import errors, stored on the row and filled once for the
// rows already staged, so that the errors-only page of a job reads one partial index.
class CollectionImportErrorFlagMigration final : public SqliteMigration {
public:
    CollectionImportErrorFlagMigration()
        : SqliteMigration("2026_12_18_000030_collection_import_error_flag",
                          "Store on each staged import row whether it carries import errors") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureImportErrorFlag(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CollectionImportErrorFlagMigration)

}  // namespace shelvora::migrations
