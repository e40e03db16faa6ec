#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A record's contributors and classifications are read by their record alone, through the
// indexes that begin with it. The contributors' index by name and the classifications' index by
// scheme and value serve no read, and every record an import brings in paid for their entries
// (with random keys, each usually on a page of its own).
class CatalogRelatedRowUnreadIndexesMigration final : public SqliteMigration {
public:
    CatalogRelatedRowUnreadIndexesMigration()
        : SqliteMigration("2026_12_31_000800_catalog_related_row_unread_indexes",
                          "Drop the contributor and classification indexes no read uses") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dropIndexesIfPresent(executor, {"idx_catalog_contributors_name", "idx_catalog_classifications_scheme_value"});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CatalogRelatedRowUnreadIndexesMigration)

}  // namespace shelvora::migrations
