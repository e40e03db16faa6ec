#include "core/database/sqlite/modules/members/member_schema.h"

#include <algorithm>

#include "core/database/sqlite/sqlite_schema.h"

namespace shelvora::members {

namespace {

constexpr std::string_view kCreateMemberRows = R"(CREATE TABLE IF NOT EXISTS members (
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

constexpr std::string_view kMemberDetailTables[] = {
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
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_member_field_values_unique "
    "ON member_field_values (tenant_id, field_key, unique_value)",
    "CREATE INDEX IF NOT EXISTS idx_member_field_values_sort "
    "ON member_field_values (tenant_id, field_key, display_value, member_id)",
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
))",
    "CREATE INDEX IF NOT EXISTS idx_member_membership_periods_member_status "
    "ON member_membership_periods (tenant_id, member_id, status)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_filters ON members (tenant_id, status, member_type_id, membership_plan_id)",
    "CREATE INDEX IF NOT EXISTS idx_members_search_index ON members (tenant_id, search_index)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_created ON members (tenant_id, created_at)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_member_id_sort ON members (tenant_id, library_card_number, created_at, id)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_created_stable ON members (tenant_id, created_at, id)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_full_name_sort ON members (tenant_id, full_name, created_at, id)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_email_sort ON members (tenant_id, email, created_at, id)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_phone_sort ON members (tenant_id, phone, created_at, id)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_status_sort ON members (tenant_id, status, created_at, id)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_expiry_sort "
    "ON members (tenant_id, membership_expiry_date, created_at, id)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_type_sort ON members (tenant_id, member_type_id, created_at, id)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_plan_sort ON members (tenant_id, membership_plan_id, created_at, id)",
};

constexpr std::string_view kCreateMemberSearchFts =
    "CREATE VIRTUAL TABLE IF NOT EXISTS member_search_fts USING fts5(member_id UNINDEXED, tenant_id UNINDEXED, content)";

}  // namespace

bool hasColumn(sqlite::Connection& db, std::string_view table, std::string_view column) {
    const auto columns = db.columnNames(table);
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

void ensureMemberTables(sqlite::Connection& db) {
    SqliteSchema::ensureTableColumns(db, "tenants", {{"stationary_settings", "TEXT"}});
    SqliteSchema::ensureTableColumns(db, "users", {{"phone_identity", "TEXT"}, {"email_is_virtual", "INTEGER DEFAULT 0"}});
    db.execute(kCreateMemberRows);
    SqliteSchema::ensureTableColumns(db, "members",
                                     {{"library_card_number", "TEXT"},
                                      {"email", "TEXT"},
                                      {"phone", "TEXT"},
                                      {"profile_image", "TEXT"},
                                      {"membership_start_date", "TEXT"},
                                      {"membership_expiry_date", "TEXT"},
                                      {"search_index", "TEXT"},
                                      {"membership_auto_renewal", "INTEGER DEFAULT 0"}});
    for (const auto statement : kMemberDetailTables) db.execute(statement);
    try {
        db.execute(kCreateMemberSearchFts);
    } catch (const sqlite::TransactionAbortedError&) {
        throw;
    } catch (const sqlite::SqliteError& error) {
        // Without FTS5 ("no such module") the store searches members.search_index instead.
        if (error.code() != 1 /* SQLITE_ERROR */) throw;
    }
}

}  // namespace shelvora::members
