#include "core/database/sqlite/sqlite_schema.h"

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace shelvora::sqlite {
namespace SHELVORA_UNIT_ID {
namespace {

struct ColumnShape {
    std::string type;
    bool notNull = false;
    std::string defaultValue;  // as the engine reports it; empty for none
    bool primaryKey = false;
    bool operator==(const ColumnShape&) const = default;
};

using TableShape = std::map<std::string, ColumnShape>;

TableShape shapeOf(Connection& db, const std::string& table) {
    TableShape shape;
    for (const auto& row : db.query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)",
                                    {table})) {
        ColumnShape column;
        column.type = row["type"].get<std::string>();
        column.notNull = row["notnull"].get<int>() != 0;
        column.defaultValue = row["dflt_value"].is_null() ? "" : row["dflt_value"].get<std::string>();
        column.primaryKey = row["pk"].get<int>() != 0;
        shape[row["name"].get<std::string>()] = column;
    }
    return shape;
}

std::vector<std::string> columnOrder(Connection& db, const std::string& table) { return db.columnNames(table); }

std::set<std::string> namesOf(Connection& db, const std::string& type) {
    std::set<std::string> names;
    for (const auto& row : db.query(
             "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%'", {type})) {
        names.insert(row["name"].get<std::string>());
    }
    return names;
}

// Index name -> (unique, table, columns in order).
struct IndexShape {
    bool unique = false;
    std::string table;
    std::vector<std::string> columns;
    bool operator==(const IndexShape&) const = default;
};

std::map<std::string, IndexShape> indexesOf(Connection& db) {
    std::map<std::string, IndexShape> indexes;
    for (const auto& name : namesOf(db, "index")) {
        IndexShape shape;
        shape.table = db.queryValue("SELECT tbl_name FROM sqlite_master WHERE name = ?", {name})
                          ->toJson()
                          .get<std::string>();
        shape.unique =
            db.queryValue("SELECT sql FROM sqlite_master WHERE name = ?", {name})->toJson().get<std::string>().find(
                "UNIQUE") != std::string::npos;
        for (const auto& row : db.query("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {name})) {
            shape.columns.push_back(row["name"].get<std::string>());
        }
        indexes[name] = shape;
    }
    return indexes;
}

Connection freshBaseline() {
    auto db = Connection::openInMemory();
    SqliteSchema::onCreate(db, SqliteSchema::kSchemaVersion);
    return db;
}

TEST(SqliteSchema, CreatesTheBaselineTablesWithTheirColumnOrder) {
    auto db = freshBaseline();
    const std::set<std::string> expectedTables = {
        "users", "tenants", "libraries", "user_identities", "library_info", "app_settings", "audit_logs",
        "staff_roles", "staff_accounts", "library_access", "membership_plans", "membership_plan_libraries",
        "membership_rule_groups", "membership_rules", "member_types", "member_type_fields"};
    EXPECT_EQ(namesOf(db, "table"), expectedTables);

    const std::map<std::string, std::vector<std::string>> expectedColumns = {
        {"users", {"id", "uuid", "name", "designation", "email", "email_is_virtual", "phone", "address",
                   "dialing_code", "country_name", "country_iso", "profile_image", "role", "is_system_admin",
                   "password", "global_prefs", "updated_at"}},
        {"tenants", {"id", "name", "domain", "country", "country_iso", "dialing_code", "phone",
                     "stationary_settings", "created_at"}},
        {"libraries", {"id", "tenant_id", "name", "description", "logo", "image_path", "address", "is_main",
                       "timezone", "date_format", "time_format", "created_at", "updated_at"}},
        {"user_identities", {"id", "user_id", "tenant_id", "library_id", "type", "value", "status"}},
        {"library_info", {"id", "name", "email", "address", "website", "tax_id", "organization_type_id",
                          "organization_type", "organization_id", "domain", "country", "country_iso",
                          "dialing_code", "phone", "currency_code", "currency_name", "currency_symbol",
                          "currency_safe_symbol", "timezone", "date_format", "time_format", "logo",
                          "subdomain"}},
        {"app_settings", {"key", "value"}},
        {"audit_logs", {"id", "tenant_id", "user_id", "event", "auditable_type", "auditable_id", "old_values",
                        "new_values", "correlation_id", "timestamp"}},
        {"staff_roles", {"id", "tenant_id", "name", "description", "permissions", "is_protected", "is_active",
                         "created_at", "updated_at"}},
        {"staff_accounts", {"id", "tenant_id", "user_id", "staff_role_id", "date_of_joining", "status",
                            "must_change_password", "first_login_at", "last_login_at", "password_changed_at",
                            "created_at", "updated_at"}},
        {"library_access", {"id", "tenant_id", "user_id", "library_id", "staff_account_id", "staff_role_id",
                            "role", "metadata", "created_at", "updated_at"}},
        {"membership_plans", {"id", "tenant_id", "name", "code", "membership_type", "description", "tags",
                              "status", "setup_mode", "template_key", "display_order", "created_at",
                              "updated_at"}},
        {"membership_plan_libraries", {"id", "membership_plan_id", "library_id", "created_at", "updated_at"}},
        {"membership_rule_groups", {"id", "membership_plan_id", "group_key", "label", "display_order",
                                    "created_at", "updated_at"}},
        {"membership_rules", {"id", "membership_rule_group_id", "rule_key", "label", "value_type", "value_json",
                              "enabled", "advanced_only", "display_order", "created_at", "updated_at"}},
        {"member_types", {"id", "tenant_id", "name", "code", "description", "template_key",
                          "default_password_hash", "status", "display_order", "created_at", "updated_at"}},
        {"member_type_fields", {"id", "member_type_id", "field_key", "label", "section", "input_type", "required",
                                "locked", "enabled", "options_json", "validation_json", "display_order",
                                "created_at", "updated_at"}},
    };
    for (const auto& [table, columns] : expectedColumns) {
        EXPECT_EQ(columnOrder(db, table), columns) << table;
    }
}

TEST(SqliteSchema, DeclaresTheDefaultsKeysAndRequiredColumns) {
    auto db = freshBaseline();
    struct Case {
        std::string table, column, type, defaultValue;
        bool notNull;
    };
    const std::vector<Case> cases = {
        {"users", "dialing_code", "TEXT", "'+1'", false},
        {"users", "country_name", "TEXT", "'USA'", false},
        {"users", "country_iso", "TEXT", "'us'", false},
        {"users", "role", "TEXT", "'admin'", false},
        {"users", "is_system_admin", "INTEGER", "1", false},
        {"users", "email_is_virtual", "INTEGER", "0", false},
        {"libraries", "is_main", "INTEGER", "0", false},
        {"user_identities", "status", "TEXT", "'active'", false},
        {"library_info", "currency_code", "TEXT", "'USD'", false},
        {"library_info", "currency_safe_symbol", "TEXT", "'USD'", false},
        {"staff_roles", "tenant_id", "TEXT", "", true},
        {"staff_roles", "is_active", "INTEGER", "1", false},
        {"staff_accounts", "staff_role_id", "TEXT", "", true},
        {"staff_accounts", "must_change_password", "INTEGER", "1", false},
        {"membership_plans", "membership_type", "TEXT", "'free'", false},
        {"membership_plans", "setup_mode", "TEXT", "'quick'", false},
        {"membership_plans", "code", "TEXT", "", true},
        {"membership_rules", "value_type", "TEXT", "'string'", false},
        {"member_types", "template_key", "TEXT", "'blank'", false},
        {"member_type_fields", "section", "TEXT", "'general'", false},
        {"member_type_fields", "input_type", "TEXT", "'text'", false},
        {"member_type_fields", "enabled", "INTEGER", "1", false},
    };
    for (const auto& c : cases) {
        const auto column = shapeOf(db, c.table).at(c.column);
        EXPECT_EQ(column.type, c.type) << c.table << "." << c.column;
        EXPECT_EQ(column.defaultValue, c.defaultValue) << c.table << "." << c.column;
        EXPECT_EQ(column.notNull, c.notNull) << c.table << "." << c.column;
    }

    // users.uuid and user_identities.value are unique; libraries and identities carry their keys.
    EXPECT_THROW(db.execute("INSERT INTO users (uuid) VALUES ('u'), ('u')"), SqliteError);
    EXPECT_THROW(db.execute("INSERT INTO user_identities (id, value) VALUES ('a', 'x'), ('b', 'x')"), SqliteError);
    const auto libraryKeys = db.query("SELECT \"table\", \"from\", \"to\" FROM pragma_foreign_key_list('libraries')");
    ASSERT_EQ(libraryKeys.size(), 1u);
    EXPECT_EQ(libraryKeys[0]["table"], "tenants");
    EXPECT_EQ(libraryKeys[0]["from"], "tenant_id");
    const auto identityKeys = db.query("SELECT \"table\", \"from\" FROM pragma_foreign_key_list('user_identities')");
    ASSERT_EQ(identityKeys.size(), 1u);
    EXPECT_EQ(identityKeys[0]["table"], "users");
    EXPECT_EQ(identityKeys[0]["from"], "user_id");
}

TEST(SqliteSchema, CreatesTheNamedIndexes) {
    auto db = freshBaseline();
    const std::map<std::string, IndexShape> expected = {
        {"idx_staff_roles_tenant_name", {true, "staff_roles", {"tenant_id", "name"}}},
        {"idx_staff_accounts_tenant", {false, "staff_accounts", {"tenant_id"}}},
        {"idx_library_access_staff", {false, "library_access", {"staff_account_id"}}},
        {"idx_membership_plans_tenant_name", {true, "membership_plans", {"tenant_id", "name"}}},
        {"idx_membership_plans_tenant_code", {true, "membership_plans", {"tenant_id", "code"}}},
        {"idx_membership_plan_libraries_unique", {true, "membership_plan_libraries", {"membership_plan_id", "library_id"}}},
        {"idx_membership_rule_groups_unique", {true, "membership_rule_groups", {"membership_plan_id", "group_key"}}},
        {"idx_membership_rules_unique", {true, "membership_rules", {"membership_rule_group_id", "rule_key"}}},
        {"idx_member_types_tenant_name", {true, "member_types", {"tenant_id", "name"}}},
        {"idx_member_types_tenant_code", {true, "member_types", {"tenant_id", "code"}}},
        {"idx_member_type_fields_unique", {true, "member_type_fields", {"member_type_id", "field_key"}}},
    };
    EXPECT_EQ(indexesOf(db), expected);
}

TEST(SqliteSchema, RunningTheBaselineAgainChangesNothing) {
    auto db = freshBaseline();
    db.execute("INSERT INTO tenants (id, name) VALUES ('t1', 'Org')");
    const auto before = db.query("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    SqliteSchema::onCreate(db, SqliteSchema::kSchemaVersion);
    EXPECT_EQ(db.query("SELECT type, name, sql FROM sqlite_master ORDER BY name"), before);
    EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM tenants")->toJson(), 1);
}

TEST(SqliteSchema, MemberTypeNamesAndCodesAreUniquePerOrganization) {
    auto db = freshBaseline();
    db.execute("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('1', 'A', 'Student', 'STU')");
    EXPECT_THROW(db.execute("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('2', 'A', 'Student', 'S2')"),
                 SqliteError);
    EXPECT_THROW(db.execute("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('3', 'A', 'Pupil', 'STU')"),
                 SqliteError);
    EXPECT_NO_THROW(db.execute("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('4', 'B', 'Student', 'STU')"));
}

TEST(SqliteSchema, WidensOlderMembershipPlanTablesOnly) {
    auto db = Connection::openInMemory();
    // Tables made by an older build: plans without setup_mode/template_key, users without email_is_virtual.
    db.execute(
        "CREATE TABLE membership_plans (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, name TEXT NOT NULL, "
        "code TEXT NOT NULL, membership_type TEXT DEFAULT 'free', description TEXT, tags TEXT, "
        "status TEXT DEFAULT 'active', display_order INTEGER DEFAULT 0, created_at TEXT, updated_at TEXT)");
    db.execute("INSERT INTO membership_plans (id, tenant_id, name, code, status) VALUES ('p1', 't', 'Gold', 'G', 'inactive')");
    db.execute("CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT UNIQUE, name TEXT)");

    SqliteSchema::onCreate(db, SqliteSchema::kSchemaVersion);

    const auto plan = db.queryOne("SELECT * FROM membership_plans WHERE id = 'p1'");
    ASSERT_TRUE(plan);
    EXPECT_EQ((*plan)["setup_mode"], "quick");
    EXPECT_TRUE((*plan)["template_key"].is_null());
    EXPECT_EQ((*plan)["status"], "inactive");
    EXPECT_EQ((*plan)["name"], "Gold");
    EXPECT_EQ(columnOrder(db, "users"), (std::vector<std::string>{"id", "uuid", "name"}));
}

// A database as the earliest builds left it (stored version 2).
void createVersion2Fixture(Connection& db) {
    db.execute(
        "CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, designation TEXT, email TEXT, "
        "phone TEXT, password TEXT)");
    db.execute(
        "CREATE TABLE library_info (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, address TEXT, website TEXT, "
        "country TEXT, currency_name TEXT, currency_symbol TEXT)");
    db.execute("CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT)");
    db.execute(
        "CREATE TABLE audit_logs (id TEXT PRIMARY KEY, tenant_id TEXT, user_id TEXT, event TEXT, "
        "auditable_type TEXT, auditable_id TEXT, old_values TEXT, new_values TEXT, correlation_id TEXT, "
        "timestamp TEXT)");
    db.execute("INSERT INTO users (name, email, password) VALUES ('Admin', 'a@example.org', 'hash')");
    db.execute("INSERT INTO library_info (name) VALUES ('Old Library')");
}

TEST(SqliteSchema, UpgradeFromAnEarlyVersionReachesTheBaseline) {
    auto upgraded = Connection::openInMemory();
    createVersion2Fixture(upgraded);
    SqliteSchema::onUpgrade(upgraded, 2, SqliteSchema::kSchemaVersion);
    auto fresh = freshBaseline();

    EXPECT_EQ(namesOf(upgraded, "table"), namesOf(fresh, "table"));
    EXPECT_EQ(indexesOf(upgraded), indexesOf(fresh));

    // Columns that no upgrade step adds; later migrations bring them.
    const std::map<std::string, std::set<std::string>> addedLater = {
        {"users", {"email_is_virtual", "global_prefs", "updated_at"}},
        {"libraries", {"image_path"}},
    };
    for (const auto& table : namesOf(fresh, "table")) {
        auto freshShape = shapeOf(fresh, table);
        const auto upgradedShape = shapeOf(upgraded, table);
        if (auto later = addedLater.find(table); later != addedLater.end()) {
            for (const auto& column : later->second) freshShape.erase(column);
        }
        // The upgrade adds the users' country columns without the defaults a new file declares.
        ASSERT_EQ(upgradedShape.size(), freshShape.size()) << table;
        for (const auto& [name, column] : freshShape) {
            ASSERT_TRUE(upgradedShape.count(name)) << table << "." << name;
            EXPECT_EQ(upgradedShape.at(name).type, column.type) << table << "." << name;
            if (table != "users") {
                EXPECT_EQ(upgradedShape.at(name), column) << table << "." << name;
            }
        }
    }
    // Defaults the upgrade does declare.
    EXPECT_EQ(shapeOf(upgraded, "users").at("role").defaultValue, "'admin'");
    EXPECT_EQ(shapeOf(upgraded, "library_info").at("currency_code").defaultValue, "'USD'");
    // Existing rows survive.
    EXPECT_EQ(upgraded.queryValue("SELECT email FROM users")->toJson(), "a@example.org");
    EXPECT_EQ(upgraded.queryValue("SELECT name FROM library_info")->toJson(), "Old Library");
}

TEST(SqliteSchema, UpgradeRunsOnlyTheStepsAboveTheStoredVersion) {
    auto db = Connection::openInMemory();
    // A version-16 library_info without the organization-type columns, and no plan or type tables yet.
    db.execute("CREATE TABLE library_info (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)");
    db.execute("CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)");
    SqliteSchema::onUpgrade(db, 16, SqliteSchema::kSchemaVersion);

    EXPECT_EQ(columnOrder(db, "library_info"),
              (std::vector<std::string>{"id", "name", "organization_type_id", "organization_type", "organization_id"}));
    EXPECT_EQ(columnOrder(db, "users"), (std::vector<std::string>{"id", "name"}));
    EXPECT_TRUE(db.tableExists("membership_plans"));
    EXPECT_TRUE(db.tableExists("member_type_fields"));
    EXPECT_FALSE(db.tableExists("staff_roles"));
    EXPECT_FALSE(db.tableExists("tenants"));
}

TEST(SqliteSchema, TolerantStepsSkipColumnsThatAlreadyExist) {
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT, name TEXT, dialing_code TEXT)");
    db.execute("CREATE TABLE library_info (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, timezone TEXT, "
               "date_format TEXT, time_format TEXT)");
    db.execute("CREATE TABLE tenants (id TEXT PRIMARY KEY)");
    db.execute("CREATE TABLE libraries (id TEXT PRIMARY KEY, tenant_id TEXT, name TEXT, logo TEXT, address TEXT, "
               "timezone TEXT, date_format TEXT, time_format TEXT)");
    SqliteSchema::onUpgrade(db, 5, SqliteSchema::kSchemaVersion);

    const auto users = columnOrder(db, "users");
    EXPECT_EQ(users, (std::vector<std::string>{"id", "uuid", "name", "dialing_code", "country_name", "country_iso",
                                               "address", "profile_image", "role", "is_system_admin"}));
}

TEST(SqliteSchema, StrictUpgradeStepFailsOnAnExistingColumn) {
    auto db = Connection::openInMemory();
    // Stored version 3 but users already has uuid: the step for version 4 is not tolerant.
    db.execute("CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT)");
    db.execute("CREATE TABLE library_info (id INTEGER PRIMARY KEY AUTOINCREMENT)");
    EXPECT_THROW(SqliteSchema::onUpgrade(db, 3, SqliteSchema::kSchemaVersion), SqliteError);
}

TEST(SqliteSchema, EngineFailureInATolerantStepIsNotSwallowed) {
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE library_info (id INTEGER PRIMARY KEY AUTOINCREMENT)");
    db.execute("CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT)");
    // From version 16 only the organization-type columns (tolerant) and the plan tables run.
    db.failureInjection().failStatementAfter = 2;
    EXPECT_THROW(SqliteSchema::onUpgrade(db, 16, SqliteSchema::kSchemaVersion), SqliteError);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::sqlite
