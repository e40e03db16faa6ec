#include "core/database/sqlite/modules/collection_items/copy_register_count.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The register's total counted every numbered copy of the organization at each load (about 7k
// pages at 600k copies): a count kept by triggers per library answers it, an existing store's
// copies counted once here.
class CopyRegisterCountMigration final : public SqliteMigration {
public:
    CopyRegisterCountMigration()
        : SqliteMigration("2027_01_05_000420_copy_register_count",
                          "Keep the register's count of numbered copies per library") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureCopyRegisterCount(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CopyRegisterCountMigration)

}  // namespace shelvora::migrations
