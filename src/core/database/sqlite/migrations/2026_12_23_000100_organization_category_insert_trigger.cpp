#include "core/database/sqlite/migrations/collection_catalogue_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Stores made before the organization records' category insert trigger learned to skip a row
// inserted with its category already worked out keep the earlier trigger, which writes every new
// row a second time (a large import inserts tens of thousands). The category step makes that
// trigger again in its current form and leaves everything else as it finds it.
class OrganizationCategoryInsertTriggerMigration final : public SqliteMigration {
public:
    OrganizationCategoryInsertTriggerMigration()
        : SqliteMigration("2026_12_23_000100_organization_category_insert_trigger",
                          "Write an organization record's category on insert only when it differs") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collectionCategoryStep(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(OrganizationCategoryInsertTriggerMigration)

}  // namespace shelvora::migrations
