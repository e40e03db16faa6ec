#include "core/database/sqlite/modules/collection_items/periodical_register_keys.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The periodical register's issues, one row each with its copy count and the dates a page orders
// by, kept by triggers on copies and worked out once from the copies already stored.
class PeriodicalRegisterIssuesMigration final : public SqliteMigration {
public:
    PeriodicalRegisterIssuesMigration()
        : SqliteMigration("2026_12_20_001410_periodical_register_issues",
                          "Keep the periodical register's issues with their copy counts and dates") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensurePeriodicalRegisterKeys(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(PeriodicalRegisterIssuesMigration)

}  // namespace shelvora::migrations
