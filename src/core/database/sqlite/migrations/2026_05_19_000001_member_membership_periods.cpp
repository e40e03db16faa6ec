#include "core/database/sqlite/migrations/member_membership_periods_table.h"
#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A member's current membership dates and auto-renewal flag, and the history of membership
// periods behind them.
class MemberMembershipPeriodsMigration final : public SqliteMigration {
public:
    MemberMembershipPeriodsMigration()
        : SqliteMigration("2026_05_19_000001_member_membership_periods",
                          "Add member membership expiry fields and renewal history periods") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        addMissingColumns(executor, "members",
                          {{"membership_start_date", "TEXT"},
                           {"membership_expiry_date", "TEXT"},
                           {"membership_auto_renewal", "INTEGER DEFAULT 0"}});
        createMemberMembershipPeriodsTable(executor);
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_member_membership_periods_member_status "
            "ON member_membership_periods (tenant_id, member_id, status)");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberMembershipPeriodsMigration)

}  // namespace shelvora::migrations
