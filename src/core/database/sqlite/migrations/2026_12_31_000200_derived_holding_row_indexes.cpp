#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The derived rows of a holding (its copy summary and its search row) are read only by the
// holding's id, their key: their indexes by organization, library, type, title, status and
// refresh time served no statement, yet every holding written (an import writes hundreds of
// thousands) added an entry to each of the ten.
class DerivedHoldingRowIndexesMigration final : public SqliteMigration {
public:
    DerivedHoldingRowIndexesMigration()
        : SqliteMigration("2026_12_31_000200_derived_holding_row_indexes",
                          "Drop the indexes of the holdings' derived rows, which are read only by their key") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dropIndexesIfPresent(executor, {"idx_library_catalog_summary_library_lookup",
                                        "idx_library_catalog_summary_status_lookup",
                                        "idx_library_catalog_summary_library_status_lookup",
                                        "idx_copy_search_index_library_lookup", "idx_copy_search_index_catalog_lookup",
                                        "idx_copy_search_index_material_lookup",
                                        "idx_copy_search_index_library_material_lookup",
                                        "idx_copy_search_index_library_refreshed_lookup",
                                        "idx_copy_search_index_title_lookup",
                                        "idx_copy_search_index_library_title_lookup"});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(DerivedHoldingRowIndexesMigration)

}  // namespace shelvora::migrations
