#include "core/database/sqlite/sqlite_schema.h"

#include <algorithm>
#include <initializer_list>

#include <sqlcipher/sqlite3.h>

namespace shelvora::SqliteSchema {

namespace {

constexpr std::string_view kCreateUsers = R"(CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid TEXT UNIQUE,
    name TEXT,
    designation TEXT,
    email TEXT,
    email_is_virtual INTEGER DEFAULT 0,
    phone TEXT,
    address TEXT,
    dialing_code TEXT DEFAULT '+1',
    country_name TEXT DEFAULT 'USA',
    country_iso TEXT DEFAULT 'us',
    profile_image TEXT,
    role TEXT DEFAULT 'admin',
    is_system_admin INTEGER DEFAULT 1,
    password TEXT,
    global_prefs TEXT,
    updated_at TEXT
))";

constexpr std::string_view kCreateTenants = R"(CREATE TABLE IF NOT EXISTS tenants (
    id TEXT PRIMARY KEY,
    name TEXT,
    domain TEXT,
    country TEXT,
    country_iso TEXT,
    dialing_code TEXT,
    phone TEXT,
    stationary_settings TEXT,
    created_at TEXT
))";

constexpr std::string_view kCreateLibraries = R"(CREATE TABLE IF NOT EXISTS libraries (
    id TEXT PRIMARY KEY,
    tenant_id TEXT,
    name TEXT,
    description TEXT,
    logo TEXT,
    image_path TEXT,
    address TEXT,
    is_main INTEGER DEFAULT 0,
    timezone TEXT,
    date_format TEXT,
    time_format TEXT,
    created_at TEXT,
    updated_at TEXT,
    FOREIGN KEY (tenant_id) REFERENCES tenants (id)
))";

// The libraries table as the upgrade from a stored version below 4 made it (no image_path).
constexpr std::string_view kCreateLibrariesV4 = R"(CREATE TABLE IF NOT EXISTS libraries (
    id TEXT PRIMARY KEY,
    tenant_id TEXT,
    name TEXT,
    description TEXT,
    logo TEXT,
    address TEXT,
    is_main INTEGER DEFAULT 0,
    timezone TEXT,
    date_format TEXT,
    time_format TEXT,
    created_at TEXT,
    updated_at TEXT,
    FOREIGN KEY (tenant_id) REFERENCES tenants (id)
))";

constexpr std::string_view kCreateUserIdentities = R"(CREATE TABLE IF NOT EXISTS user_identities (
    id TEXT PRIMARY KEY,
    user_id INTEGER,
    tenant_id TEXT,
    library_id TEXT,
    type TEXT,
    value TEXT UNIQUE,
    status TEXT DEFAULT 'active',
    FOREIGN KEY (user_id) REFERENCES users (id)
))";

constexpr std::string_view kCreateLibraryInfo = R"(CREATE TABLE IF NOT EXISTS library_info (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT,
    email TEXT,
    address TEXT,
    website TEXT,
    tax_id TEXT,
    organization_type_id TEXT,
    organization_type TEXT,
    organization_id TEXT,
    domain TEXT,
    country TEXT,
    country_iso TEXT,
    dialing_code TEXT,
    phone TEXT,
    currency_code TEXT DEFAULT 'USD',
    currency_name TEXT,
    currency_symbol TEXT,
    currency_safe_symbol TEXT DEFAULT 'USD',
    timezone TEXT,
    date_format TEXT,
    time_format TEXT,
    logo TEXT,
    subdomain TEXT
))";

constexpr std::string_view kCreateAppSettings = R"(CREATE TABLE IF NOT EXISTS app_settings (
    key TEXT PRIMARY KEY,
    value TEXT
))";

constexpr std::string_view kCreateAuditLogs = R"(CREATE TABLE IF NOT EXISTS audit_logs (
    id TEXT PRIMARY KEY,
    tenant_id TEXT,
    user_id TEXT,
    event TEXT,
    auditable_type TEXT,
    auditable_id TEXT,
    old_values TEXT,
    new_values TEXT,
    correlation_id TEXT,
    timestamp TEXT
))";

constexpr std::string_view kCreateStaffRoles = R"(CREATE TABLE IF NOT EXISTS staff_roles (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    name TEXT NOT NULL,
    description TEXT,
    permissions TEXT,
    is_protected INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    created_at TEXT,
    updated_at TEXT
))";

constexpr std::string_view kCreateStaffRolesIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_staff_roles_tenant_name ON staff_roles (tenant_id, name)";

constexpr std::string_view kCreateStaffAccounts = R"(CREATE TABLE IF NOT EXISTS staff_accounts (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    user_id TEXT NOT NULL,
    staff_role_id TEXT NOT NULL,
    date_of_joining TEXT,
    status TEXT DEFAULT 'active',
    must_change_password INTEGER DEFAULT 1,
    first_login_at TEXT,
    last_login_at TEXT,
    password_changed_at TEXT,
    created_at TEXT,
    updated_at TEXT
))";

constexpr std::string_view kCreateLibraryAccess = R"(CREATE TABLE IF NOT EXISTS library_access (
    id TEXT PRIMARY KEY,
    tenant_id TEXT,
    user_id TEXT,
    library_id TEXT,
    staff_account_id TEXT,
    staff_role_id TEXT,
    role TEXT,
    metadata TEXT,
    created_at TEXT,
    updated_at TEXT
))";

constexpr std::string_view kCreateStaffAccountsIndex =
    "CREATE INDEX IF NOT EXISTS idx_staff_accounts_tenant ON staff_accounts (tenant_id)";
constexpr std::string_view kCreateLibraryAccessIndex =
    "CREATE INDEX IF NOT EXISTS idx_library_access_staff ON library_access (staff_account_id)";

constexpr std::string_view kCreateMembershipPlans = R"(CREATE TABLE IF NOT EXISTS membership_plans (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    name TEXT NOT NULL,
    code TEXT NOT NULL,
    membership_type TEXT DEFAULT 'free',
    description TEXT,
    tags TEXT,
    status TEXT DEFAULT 'active',
    setup_mode TEXT DEFAULT 'quick',
    template_key TEXT,
    display_order INTEGER DEFAULT 0,
    created_at TEXT,
    updated_at TEXT
))";

constexpr std::string_view kCreateMembershipPlanLibraries =
    R"(CREATE TABLE IF NOT EXISTS membership_plan_libraries (
    id TEXT PRIMARY KEY,
    membership_plan_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    created_at TEXT,
    updated_at TEXT
))";

constexpr std::string_view kCreateMembershipRuleGroups =
    R"(CREATE TABLE IF NOT EXISTS membership_rule_groups (
    id TEXT PRIMARY KEY,
    membership_plan_id TEXT NOT NULL,
    group_key TEXT NOT NULL,
    label TEXT,
    display_order INTEGER DEFAULT 0,
    created_at TEXT,
    updated_at TEXT
))";

constexpr std::string_view kCreateMembershipRules = R"(CREATE TABLE IF NOT EXISTS membership_rules (
    id TEXT PRIMARY KEY,
    membership_rule_group_id TEXT NOT NULL,
    rule_key TEXT NOT NULL,
    label TEXT,
    value_type TEXT DEFAULT 'string',
    value_json TEXT,
    enabled INTEGER DEFAULT 1,
    advanced_only INTEGER DEFAULT 0,
    display_order INTEGER DEFAULT 0,
    created_at TEXT,
    updated_at TEXT
))";

constexpr std::string_view kCreateMemberTypes = R"(CREATE TABLE IF NOT EXISTS member_types (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    name TEXT NOT NULL,
    code TEXT NOT NULL,
    description TEXT,
    template_key TEXT DEFAULT 'blank',
    default_password_hash TEXT,
    status TEXT DEFAULT 'active',
    display_order INTEGER DEFAULT 0,
    created_at TEXT,
    updated_at TEXT
))";

constexpr std::string_view kCreateMemberTypeFields = R"(CREATE TABLE IF NOT EXISTS member_type_fields (
    id TEXT PRIMARY KEY,
    member_type_id TEXT NOT NULL,
    field_key TEXT NOT NULL,
    label TEXT,
    section TEXT DEFAULT 'general',
    input_type TEXT DEFAULT 'text',
    required INTEGER DEFAULT 0,
    locked INTEGER DEFAULT 0,
    enabled INTEGER DEFAULT 1,
    options_json TEXT,
    validation_json TEXT,
    display_order INTEGER DEFAULT 0,
    created_at TEXT,
    updated_at TEXT
))";

// Column lists for widening tables made by older builds: the declarations above without NOT NULL.
const std::vector<ColumnDeclaration>& membershipPlanColumns() {
    static const std::vector<ColumnDeclaration> columns = {
        {"id", "TEXT"},
        {"tenant_id", "TEXT"},
        {"name", "TEXT"},
        {"code", "TEXT"},
        {"membership_type", "TEXT DEFAULT 'free'"},
        {"description", "TEXT"},
        {"tags", "TEXT"},
        {"status", "TEXT DEFAULT 'active'"},
        {"setup_mode", "TEXT DEFAULT 'quick'"},
        {"template_key", "TEXT"},
        {"display_order", "INTEGER DEFAULT 0"},
        {"created_at", "TEXT"},
        {"updated_at", "TEXT"},
    };
    return columns;
}

const std::vector<ColumnDeclaration>& membershipPlanLibraryColumns() {
    static const std::vector<ColumnDeclaration> columns = {
        {"id", "TEXT"},         {"membership_plan_id", "TEXT"}, {"library_id", "TEXT"},
        {"created_at", "TEXT"}, {"updated_at", "TEXT"},
    };
    return columns;
}

const std::vector<ColumnDeclaration>& membershipRuleGroupColumns() {
    static const std::vector<ColumnDeclaration> columns = {
        {"id", "TEXT"},
        {"membership_plan_id", "TEXT"},
        {"group_key", "TEXT"},
        {"label", "TEXT"},
        {"display_order", "INTEGER DEFAULT 0"},
        {"created_at", "TEXT"},
        {"updated_at", "TEXT"},
    };
    return columns;
}

const std::vector<ColumnDeclaration>& membershipRuleColumns() {
    static const std::vector<ColumnDeclaration> columns = {
        {"id", "TEXT"},
        {"membership_rule_group_id", "TEXT"},
        {"rule_key", "TEXT"},
        {"label", "TEXT"},
        {"value_type", "TEXT DEFAULT 'string'"},
        {"value_json", "TEXT"},
        {"enabled", "INTEGER DEFAULT 1"},
        {"advanced_only", "INTEGER DEFAULT 0"},
        {"display_order", "INTEGER DEFAULT 0"},
        {"created_at", "TEXT"},
        {"updated_at", "TEXT"},
    };
    return columns;
}

const std::vector<ColumnDeclaration>& memberTypeColumns() {
    static const std::vector<ColumnDeclaration> columns = {
        {"id", "TEXT"},
        {"tenant_id", "TEXT"},
        {"name", "TEXT"},
        {"code", "TEXT"},
        {"description", "TEXT"},
        {"template_key", "TEXT DEFAULT 'blank'"},
        {"default_password_hash", "TEXT"},
        {"status", "TEXT DEFAULT 'active'"},
        {"display_order", "INTEGER DEFAULT 0"},
        {"created_at", "TEXT"},
        {"updated_at", "TEXT"},
    };
    return columns;
}

const std::vector<ColumnDeclaration>& memberTypeFieldColumns() {
    static const std::vector<ColumnDeclaration> columns = {
        {"id", "TEXT"},
        {"member_type_id", "TEXT"},
        {"field_key", "TEXT"},
        {"label", "TEXT"},
        {"section", "TEXT DEFAULT 'general'"},
        {"input_type", "TEXT DEFAULT 'text'"},
        {"required", "INTEGER DEFAULT 0"},
        {"locked", "INTEGER DEFAULT 0"},
        {"enabled", "INTEGER DEFAULT 1"},
        {"options_json", "TEXT"},
        {"validation_json", "TEXT"},
        {"display_order", "INTEGER DEFAULT 0"},
        {"created_at", "TEXT"},
        {"updated_at", "TEXT"},
    };
    return columns;
}

void runAll(sqlite::Connection& connection, std::initializer_list<std::string_view> statements) {
    for (auto statement : statements) connection.execute(statement);
}

// Each statement on its own; a column that is already there is not an error. Failures of the
// engine itself (I/O, a full disk, a busy file) still fail the upgrade.
void runTolerant(sqlite::Connection& connection, std::initializer_list<std::string_view> statements) {
    for (auto statement : statements) {
        try {
            connection.execute(statement);
        } catch (const sqlite::SqliteError& error) {
            if (error.code() != SQLITE_ERROR) throw;
        }
    }
}

}  // namespace

void ensureTableColumns(sqlite::Connection& connection, std::string_view table,
                        const std::vector<ColumnDeclaration>& columns) {
    const auto existing = connection.columnNames(table);
    for (const auto& [column, declaration] : columns) {
        if (std::find(existing.begin(), existing.end(), column) != existing.end()) continue;
        std::string sql = "ALTER TABLE ";
        sql += sqlite::quoteIdentifier(table);
        sql += " ADD COLUMN ";
        sql += sqlite::quoteIdentifier(column);
        sql += ' ';
        sql += declaration;
        connection.execute(sql);
    }
}

void createMembershipPlanTables(sqlite::Connection& connection) {
    connection.execute(kCreateMembershipPlans);
    ensureTableColumns(connection, "membership_plans", membershipPlanColumns());
    connection.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_membership_plans_tenant_name "
        "ON membership_plans (tenant_id, name)");
    connection.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_membership_plans_tenant_code "
        "ON membership_plans (tenant_id, code)");

    connection.execute(kCreateMembershipPlanLibraries);
    ensureTableColumns(connection, "membership_plan_libraries", membershipPlanLibraryColumns());
    connection.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_membership_plan_libraries_unique "
        "ON membership_plan_libraries (membership_plan_id, library_id)");

    connection.execute(kCreateMembershipRuleGroups);
    ensureTableColumns(connection, "membership_rule_groups", membershipRuleGroupColumns());
    connection.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_membership_rule_groups_unique "
        "ON membership_rule_groups (membership_plan_id, group_key)");

    connection.execute(kCreateMembershipRules);
    ensureTableColumns(connection, "membership_rules", membershipRuleColumns());
    connection.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_membership_rules_unique "
        "ON membership_rules (membership_rule_group_id, rule_key)");
}

void createMemberTypeTables(sqlite::Connection& connection) {
    connection.execute(kCreateMemberTypes);
    ensureTableColumns(connection, "member_types", memberTypeColumns());
    connection.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_member_types_tenant_name ON member_types (tenant_id, name)");
    connection.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_member_types_tenant_code ON member_types (tenant_id, code)");

    connection.execute(kCreateMemberTypeFields);
    ensureTableColumns(connection, "member_type_fields", memberTypeFieldColumns());
    connection.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_member_type_fields_unique "
        "ON member_type_fields (member_type_id, field_key)");
}

void onCreate(sqlite::Connection& connection, int /*version*/) {
    runAll(connection, {kCreateUsers, kCreateTenants, kCreateLibraries, kCreateUserIdentities,
                        kCreateLibraryInfo, kCreateAppSettings, kCreateAuditLogs, kCreateStaffRoles,
                        kCreateStaffRolesIndex, kCreateStaffAccounts, kCreateLibraryAccess,
                        kCreateStaffAccountsIndex, kCreateLibraryAccessIndex});
    createMembershipPlanTables(connection);
    createMemberTypeTables(connection);
}

void onUpgrade(sqlite::Connection& connection, int oldVersion, int /*newVersion*/) {
    if (oldVersion < 3) {
        runAll(connection, {"ALTER TABLE library_info ADD COLUMN timezone TEXT",
                            "ALTER TABLE library_info ADD COLUMN date_format TEXT",
                            "ALTER TABLE library_info ADD COLUMN time_format TEXT"});
    }
    if (oldVersion < 4) {
        runAll(connection, {"ALTER TABLE users ADD COLUMN uuid TEXT", kCreateTenants, kCreateLibrariesV4,
                            kCreateUserIdentities});
    }
    if (oldVersion < 6) {
        runTolerant(connection, {"ALTER TABLE users ADD COLUMN dialing_code TEXT",
                                 "ALTER TABLE users ADD COLUMN country_name TEXT",
                                 "ALTER TABLE users ADD COLUMN country_iso TEXT"});
    }
    if (oldVersion < 8) {
        runTolerant(connection, {"ALTER TABLE users ADD COLUMN address TEXT",
                                 "ALTER TABLE users ADD COLUMN profile_image TEXT"});
    }
    if (oldVersion < 9) {
        runTolerant(connection, {"ALTER TABLE library_info ADD COLUMN country_iso TEXT",
                                 "ALTER TABLE library_info ADD COLUMN dialing_code TEXT",
                                 "ALTER TABLE library_info ADD COLUMN phone TEXT",
                                 "ALTER TABLE library_info ADD COLUMN logo TEXT",
                                 "ALTER TABLE library_info ADD COLUMN subdomain TEXT"});
    }
    if (oldVersion < 10) {
        runTolerant(connection, {"ALTER TABLE library_info ADD COLUMN email TEXT",
                                 "ALTER TABLE library_info ADD COLUMN domain TEXT"});
    }
    if (oldVersion < 11) {
        runTolerant(connection, {"ALTER TABLE library_info ADD COLUMN tax_id TEXT"});
    }
    if (oldVersion < 12) {
        runTolerant(connection,
                    {"ALTER TABLE library_info ADD COLUMN currency_code TEXT DEFAULT 'USD'",
                     "ALTER TABLE library_info ADD COLUMN currency_safe_symbol TEXT DEFAULT 'USD'"});
    }
    if (oldVersion < 13) {
        runTolerant(connection, {"ALTER TABLE libraries ADD COLUMN description TEXT",
                                 "ALTER TABLE libraries ADD COLUMN is_main INTEGER DEFAULT 0",
                                 "ALTER TABLE libraries ADD COLUMN created_at TEXT",
                                 "ALTER TABLE libraries ADD COLUMN updated_at TEXT"});
    }
    if (oldVersion < 14) {
        runAll(connection, {kCreateStaffRoles, kCreateStaffRolesIndex});
    }
    if (oldVersion < 15) {
        runTolerant(connection, {"ALTER TABLE users ADD COLUMN role TEXT DEFAULT 'admin'",
                                 "ALTER TABLE users ADD COLUMN is_system_admin INTEGER DEFAULT 1"});
    }
    if (oldVersion < 16) {
        runAll(connection,
               {kCreateStaffAccounts, kCreateLibraryAccess, kCreateStaffAccountsIndex, kCreateLibraryAccessIndex});
    }
    if (oldVersion < 17) {
        runTolerant(connection, {"ALTER TABLE library_info ADD COLUMN organization_type_id TEXT",
                                 "ALTER TABLE library_info ADD COLUMN organization_type TEXT",
                                 "ALTER TABLE library_info ADD COLUMN organization_id TEXT"});
    }
    if (oldVersion < 18) {
        createMembershipPlanTables(connection);
        createMemberTypeTables(connection);
    }
}

}  // namespace shelvora::SqliteSchema
