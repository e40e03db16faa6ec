#include "core/database/sqlite/modules/collection_items/copy_register_count.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The register's status filter counted every copy of the status on its index at each load (about
// 7k pages at 600k copies): the register's kept count is kept per status as well, made again from
// the copies once here.
class CopyRegisterStatusCountMigration final : public SqliteMigration {
public:
    CopyRegisterStatusCountMigration()
        : SqliteMigration("2027_01_06_000400_copy_register_status_count",
                          "Keep the register's count of numbered copies per library and status") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureCopyRegisterCount(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CopyRegisterStatusCountMigration)

}  // namespace shelvora::migrations
