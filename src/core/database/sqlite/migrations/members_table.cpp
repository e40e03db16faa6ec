#include "core/database/sqlite/migrations/members_table.h"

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

}  // namespace

void createMembersTable(sqlite::Connection& db) { db.execute(kCreateMembers); }

void createMemberDetailTables(sqlite::Connection& db) {
    for (auto statement : kMemberDetailStatements) db.execute(statement);
}

}  // namespace shelvora::migrations
