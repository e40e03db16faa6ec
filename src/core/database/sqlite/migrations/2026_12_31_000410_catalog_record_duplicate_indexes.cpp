#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Indexes of the records, organization records and copy batches that repeat another index, and
// that every title an import brings in (a record, its organization record and a batch) updated:
// - the uuid indexes of tables made whole, whose uuid columns are kept unique by their own
//   constraint, whose index serves every lookup by uuid. An older table's uuid column was added
//   later without one: its index stays;
// - the organization records by type: the category index starts with the same columns.
class CatalogRecordDuplicateIndexesMigration final : public SqliteMigration {
public:
    CatalogRecordDuplicateIndexesMigration()
        : SqliteMigration("2026_12_31_000410_catalog_record_duplicate_indexes",
                          "Drop record, organization record and batch indexes that repeat another") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (columnKeptUniqueBesides(executor, "catalogs", "catalog_uuid", "idx_catalogs_uuid")) {
            dropIndexesIfPresent(executor, {"idx_catalogs_uuid"});
        }
        if (columnKeptUniqueBesides(executor, "tenant_catalogs", "tenant_catalog_uuid", "idx_tenant_catalogs_uuid")) {
            dropIndexesIfPresent(executor, {"idx_tenant_catalogs_uuid"});
        }
        if (columnKeptUniqueBesides(executor, "copy_batches", "copy_batch_uuid", "idx_copy_batches_uuid")) {
            dropIndexesIfPresent(executor, {"idx_copy_batches_uuid"});
        }
        if (executor.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = "
                                "'tenant_catalogs_category_lookup'")) {
            dropIndexesIfPresent(executor, {"idx_tenant_catalogs_material_lookup"});
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CatalogRecordDuplicateIndexesMigration)

}  // namespace shelvora::migrations
