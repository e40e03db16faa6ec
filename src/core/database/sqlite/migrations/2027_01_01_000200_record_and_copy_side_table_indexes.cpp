#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Indexes no read uses, which every book typed in and every imported row paid for:
// - the organization records by category (with and without their type) and by type: an
//   organization record's category and type are read only through its holding's (COALESCE), and
//   the category filters and options search the holdings' own category indexes;
// - a holding's copy identifiers by value: they are read by the holding through the index that
//   begins with it (a holding's few copies), never by value within it;
// - the copy identifiers by copy uuid: no read looks them up by it; the catalogue step's fill of
//   the uuids an older build left out walks the index of those rows alone, which it makes;
// - the MARC sources by organization and library: a source is read by its holding alone.
class RecordAndCopySideTableIndexesMigration final : public SqliteMigration {
public:
    RecordAndCopySideTableIndexesMigration()
        : SqliteMigration("2027_01_01_000200_record_and_copy_side_table_indexes",
                          "Drop the organization record, copy identifier and MARC source indexes no read uses") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dropIndexesIfPresent(executor,
                             {"tenant_catalogs_category_lookup", "tenant_catalogs_category_filter",
                              "idx_tenant_catalogs_material_lookup", "idx_copy_identifier_catalog_value_lookup",
                              "idx_copy_identifier_uuid_current_lookup", "collection_marc_sources_scope"});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(RecordAndCopySideTableIndexesMigration)

}  // namespace shelvora::migrations
