#include "core/database/sqlite/modules/collection_items/copy_register_status_index.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The register's creation order sorted every copy of the organization to show one page (1.2M
// pages read at 600k copies); this index holds the numbered copies in creation order.
class CopyRegisterCreatedIndexMigration final : public SqliteMigration {
public:
    CopyRegisterCreatedIndexMigration()
        : SqliteMigration("2027_01_05_000400_copy_register_created_index",
                          "Index the register's copies by creation time, then accession number") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureCopyRegisterCreatedIndex(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CopyRegisterCreatedIndexMigration)

}  // namespace shelvora::migrations
