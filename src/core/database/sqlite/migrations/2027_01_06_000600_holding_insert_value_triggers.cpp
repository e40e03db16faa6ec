#include "core/database/sqlite/migrations/collection_catalogue_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A holding typed in is inserted with its category, department and list title already worked
// out; the earlier insert triggers wrote each of them over the row again, and every such update
// ran the kept tally's and the dashboard's holding triggers too. The three steps make those
// triggers again in their current form, which skip a value that is already right, and leave
// everything else as they find it.
class HoldingInsertValueTriggersMigration final : public SqliteMigration {
public:
    HoldingInsertValueTriggersMigration()
        : SqliteMigration("2027_01_06_000600_holding_insert_value_triggers",
                          "Write a new holding's category, department and list title only when they differ") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        collectionDepartmentStep(executor);
        collectionCategoryStep(executor);
        collectionListKeysStep(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(HoldingInsertValueTriggersMigration)

}  // namespace shelvora::migrations
