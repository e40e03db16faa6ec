#include <string_view>

#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

constexpr std::string_view kCreateMembershipPeriods =
    R"(CREATE TABLE IF NOT EXISTS member_membership_periods (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    member_id TEXT NOT NULL,
    membership_plan_id TEXT NOT NULL,
    start_date TEXT NOT NULL,
    expiry_date TEXT,
    duration_days INTEGER DEFAULT 0,
    auto_renewal INTEGER DEFAULT 0,
    status TEXT DEFAULT 'active',
    source TEXT DEFAULT 'created',
    renewed_from_period_id TEXT,
    created_by TEXT,
    fee_snapshot_json TEXT,
    notes TEXT,
    created_at TEXT,
    updated_at TEXT
))";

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
        executor.execute(kCreateMembershipPeriods);
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_member_membership_periods_member_status "
            "ON member_membership_periods (tenant_id, member_id, status)");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberMembershipPeriodsMigration)

}  // namespace shelvora::migrations
