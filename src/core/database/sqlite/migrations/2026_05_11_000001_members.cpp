#include "core/database/sqlite/migrations/member_membership_periods_table.h"
#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

constexpr std::string_view kCreateMembers = R"(CREATE TABLE IF NOT EXISTS members (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    user_id TEXT NOT NULL,
    library_card_number TEXT,
    member_type_id TEXT NOT NULL,
    membership_plan_id TEXT NOT NULL,
    full_name TEXT NOT NULL,
    email TEXT,
    dialing_code TEXT,
    country TEXT,
    country_iso TEXT,
    phone TEXT,
    phone_identity TEXT,
    profile_image TEXT,
    status TEXT DEFAULT 'active',
    joined_at TEXT,
    membership_start_date TEXT,
    membership_expiry_date TEXT,
    membership_auto_renewal INTEGER DEFAULT 0,
    must_change_password INTEGER DEFAULT 1,
    first_login_at TEXT,
    last_login_at TEXT,
    password_changed_at TEXT,
    created_at TEXT,
    updated_at TEXT
))";

// Libraries a member belongs to and the values of the member type's dynamic fields. The member's
// membership periods follow them (their index comes with the membership-plan migrations).
constexpr std::string_view kMemberDetailStatements[] = {
    R"(CREATE TABLE IF NOT EXISTS member_libraries (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    member_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    created_at TEXT,
    updated_at TEXT
))",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_member_libraries_unique ON member_libraries (member_id, library_id)",

    R"(CREATE TABLE IF NOT EXISTS member_field_values (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    member_id TEXT NOT NULL,
    field_key TEXT NOT NULL,
    label TEXT,
    input_type TEXT DEFAULT 'text',
    value_json TEXT,
    display_value TEXT,
    unique_value TEXT,
    required INTEGER DEFAULT 0,
    display_order INTEGER DEFAULT 0,
    created_at TEXT,
    updated_at TEXT
))",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_member_field_values_key ON member_field_values (member_id, field_key)",
    // unique_value is NULL for fields that need not be unique; NULLs never collide.
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_member_field_values_unique "
    "ON member_field_values (tenant_id, field_key, unique_value)",
};

// Member accounts: each member has a users row for signing in, a member type and a plan.
class MembersMigration final : public SqliteMigration {
public:
    MembersMigration()
        : SqliteMigration("2026_05_11_000001_members", "Add member accounts and dynamic member field values") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        addMissingColumns(executor, "users", {{"phone_identity", "TEXT"}, {"email_is_virtual", "INTEGER DEFAULT 0"}});

        executor.execute(kCreateMembers);
        // A members table of an earlier build may predate these columns.
        addMissingColumns(executor, "members",
                          {{"library_card_number", "TEXT"},
                           {"membership_start_date", "TEXT"},
                           {"membership_expiry_date", "TEXT"},
                           {"membership_auto_renewal", "INTEGER DEFAULT 0"}});

        for (auto statement : kMemberDetailStatements) executor.execute(statement);
        createMemberMembershipPeriodsTable(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MembersMigration)

}  // namespace shelvora::migrations
