#include "core/database/sqlite/modules/collection_items/periodical_register_keys.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The volume, issue number and issue date that a register issue search compares, stored on each
// copy beside the register's other keys and filled once for the copies already stored; the key
// triggers are made again so that they write the new columns too.
class PeriodicalRegisterIssueSearchMigration final : public SqliteMigration {
public:
    PeriodicalRegisterIssueSearchMigration()
        : SqliteMigration("2026_12_20_001210_periodical_register_issue_search",
                          "Store the periodical register's issue search values on copies") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensurePeriodicalRegisterKeys(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(PeriodicalRegisterIssueSearchMigration)

}  // namespace shelvora::migrations
