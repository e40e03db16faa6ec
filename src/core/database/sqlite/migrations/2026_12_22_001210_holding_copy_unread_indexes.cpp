#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Indexes of the holdings and copies that no statement needs, and that every holding or copy
// written (a large import writes hundreds of thousands) had to update:
// - the holdings by organization and deletion: an organization's holdings are read through its
//   record key index;
// - the holdings by organization, type and deletion: the category index starts with the same
//   columns and holds deletion as well;
// - the uuid indexes of tables made whole, whose uuid columns are kept unique by their own
//   constraint. An older table's uuid column was added later without one: its index stays.
class HoldingCopyUnreadIndexesMigration final : public SqliteMigration {
public:
    HoldingCopyUnreadIndexesMigration()
        : SqliteMigration("2026_12_22_001210_holding_copy_unread_indexes",
                          "Drop holding and copy indexes that no lookup needs") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dropIndexesIfPresent(executor, {"idx_library_catalog_tenant_deleted_lookup", "idx_library_catalog_material_lookup"});
        if (columnKeptUniqueBesides(executor, "copies", "copy_uuid", "idx_copies_copy_uuid")) {
            dropIndexesIfPresent(executor, {"idx_copies_copy_uuid"});
        }
        if (columnKeptUniqueBesides(executor, "library_catalogs", "library_catalog_uuid", "idx_library_catalogs_uuid")) {
            dropIndexesIfPresent(executor, {"idx_library_catalogs_uuid"});
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(HoldingCopyUnreadIndexesMigration)

}  // namespace shelvora::migrations
