#include "core/database/sqlite/modules/collection_items/copy_register_status_index.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The register's status order and its status filter sorted or walked every copy of the
// organization to show one page (1.2M pages read at 600k copies); this index holds the numbered
// copies in status order.
class CopyRegisterStatusIndexMigration final : public SqliteMigration {
public:
    CopyRegisterStatusIndexMigration()
        : SqliteMigration("2027_01_04_000400_copy_register_status_index",
                          "Index the register's copies by status, then accession number") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureCopyRegisterStatusIndex(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CopyRegisterStatusIndexMigration)

}  // namespace shelvora::migrations
