#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"
#include "core/database/sqlite/sqlite_schema.h"

namespace shelvora::migrations {
namespace {

// Membership plans, the libraries a plan applies to, and its rule groups and rules. The same
// statements as the baseline's: tables made by older builds gain the columns they lack.
class MembershipPlansMigration final : public SqliteMigration {
public:
    MembershipPlansMigration()
        : SqliteMigration("2026_05_09_000001_membership_plans", "Add membership plan policy tables") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        SqliteSchema::createMembershipPlanTables(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MembershipPlansMigration)

}  // namespace shelvora::migrations
