#include "core/database/sqlite/migrations/member_membership_periods_table.h"

#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::migrations {
namespace {

constexpr std::string_view kCreateMembershipPeriods = R"(CREATE TABLE IF NOT EXISTS member_membership_periods (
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

}  // namespace

void createMemberMembershipPeriodsTable(sqlite::Connection& db) { db.execute(kCreateMembershipPeriods); }

}  // namespace shelvora::migrations
