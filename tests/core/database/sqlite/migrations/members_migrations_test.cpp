#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/migrations/default_member_password.h"
#include "core/database/sqlite/password_hash_salt.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "core/services/security_service.h"
#include "core/database/sqlite/store_test_support.h"
#include "schema_probe.h"
#include "support/password_rounds.h"
#include "support/test_environment.h"

namespace shelvora::migrations {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing::schema_probe;
using sqlite::Connection;

constexpr const char* kMemberTypes = "2026_05_10_000001_member_types";
constexpr const char* kMembers = "2026_05_11_000001_members";
constexpr const char* kDefaultPassword = "2026_05_21_000001_member_type_default_password_required";
constexpr const char* kVisibleId = "2026_05_22_000004_member_visible_id_index";
constexpr const char* kLegacyPhone = "2026_11_21_000001_legacy_member_phone_country";
const std::vector<std::string> kGroup = {
    kMemberTypes,
    "2026_05_11_000001_member_type_input_types",
    kMembers,
    "2026_05_12_000001_member_identity_fields",
    "2026_05_17_000001_member_id_required",
    "2026_05_18_000001_member_batch_jobs",
    "2026_05_18_000001_member_email_required",
    kDefaultPassword,
    kVisibleId,
    "2026_05_23_000001_id_proof_type_text_field",
    kLegacyPhone,
};

void runGroup(Connection& db) {
    for (const auto& id : kGroup) runMigration(db, id);
}

class MembersMigrations : public ::testing::Test {
protected:
    void SetUp() override {
        SecurityService::configureKeys({[] { return std::string("members-migration-test-salt"); }, {}});
    }
    void TearDown() override { SecurityService::configureKeys({}); }
};

TEST_F(MembersMigrations, NewDatabaseGetsTheMemberTablesAndChangesNoRows) {
    // A new database has no member type to hash a password for: no salt is needed.
    SecurityService::configureKeys({});
    auto db = migratedThrough(kLegacyPhone);

    const std::map<std::string, std::vector<std::string>> tables = {
        {"members",
         {"id", "tenant_id", "user_id", "library_card_number", "member_type_id", "membership_plan_id", "full_name",
          "email", "dialing_code", "country", "country_iso", "phone", "phone_identity", "profile_image", "status",
          "joined_at", "membership_start_date", "membership_expiry_date", "membership_auto_renewal",
          "must_change_password", "first_login_at", "last_login_at", "password_changed_at", "created_at",
          "updated_at"}},
        {"member_libraries", {"id", "tenant_id", "member_id", "library_id", "created_at", "updated_at"}},
        {"member_field_values",
         {"id", "tenant_id", "member_id", "field_key", "label", "input_type", "value_json", "display_value",
          "unique_value", "required", "display_order", "created_at", "updated_at"}},
        {"member_batch_jobs",
         {"id", "tenant_id", "user_id", "operation", "source_mode", "source_snapshot", "changes", "status", "total",
          "success", "failed", "skipped", "failure_reason", "created_at", "updated_at"}},
        {"member_batch_job_items",
         {"id", "tenant_id", "member_batch_job_id", "member_id", "status", "old_values", "new_values",
          "failure_reason", "created_at", "updated_at"}},
    };
    for (const auto& [table, columns] : tables) EXPECT_EQ(db.columnNames(table), columns) << table;
    // The membership periods table may be widened by later migrations: its own columns come first.
    const std::vector<std::string> periodColumns = {
        "id", "tenant_id", "member_id", "membership_plan_id", "start_date", "expiry_date", "duration_days",
        "auto_renewal", "status", "source", "renewed_from_period_id", "created_by", "fee_snapshot_json", "notes",
        "created_at", "updated_at"};
    const auto periods = db.columnNames("member_membership_periods");
    ASSERT_GE(periods.size(), periodColumns.size());
    EXPECT_EQ(std::vector<std::string>(periods.begin(), periods.begin() + periodColumns.size()), periodColumns);

    const auto users = db.columnNames("users");
    EXPECT_EQ(std::count(users.begin(), users.end(), "phone_identity"), 1);
    EXPECT_EQ(std::count(users.begin(), users.end(), "email_is_virtual"), 1);

    for (const auto& [index, unique] : std::vector<std::pair<std::string, bool>>{
             {"idx_member_libraries_unique", true},
             {"idx_member_field_values_key", true},
             {"idx_member_field_values_unique", true},
             {"idx_member_batch_jobs_tenant", false},
             {"idx_member_batch_job_items_job", false},
             {"idx_members_tenant_member_id_sort", false},
         }) {
        EXPECT_TRUE(indexExists(db, index, unique)) << index;
    }
    for (const auto& table : {"member_types", "member_type_fields", "members", "member_field_values"}) {
        EXPECT_EQ(textOf(db, std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
    }

    db.execute("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name) "
               "VALUES ('m', 't', '1', 'mt', 'mp', 'A')");
    db.execute("INSERT INTO member_batch_jobs (id, tenant_id, operation) VALUES ('j', 't', 'delete')");
    db.execute("INSERT INTO member_membership_periods (id, tenant_id, member_id, membership_plan_id, start_date) "
               "VALUES ('p', 't', 'm', 'mp', '2026-01-01')");
    EXPECT_EQ(textOf(db, "SELECT json_array(status, membership_auto_renewal, must_change_password) FROM members"),
              R"(["active",0,1])");
    EXPECT_EQ(textOf(db, "SELECT json_array(source_mode, status, total, success, failed, skipped) "
                         "FROM member_batch_jobs"),
              R"(["selected","pending",0,0,0,0])");
    EXPECT_EQ(textOf(db, "SELECT json_array(duration_days, auto_renewal, status, source) "
                         "FROM member_membership_periods"),
              R"([0,0,"active","created"])");

    const std::string before = schemaAndRowsDump(db);
    runGroup(db);
    EXPECT_EQ(schemaAndRowsDump(db), before);
}

// Also once the uniqueness index holds only the values that must be unique.
TEST_F(MembersMigrations, FieldValueUniquenessAllowsManyEmptyValues) {
    for (const char* through : {kMembers, "2026_12_31_000100_member_write_indexes"}) {
        SCOPED_TRACE(through);
        auto db = migratedThrough(through);
        const std::string insert =
            "INSERT INTO member_field_values (id, tenant_id, member_id, field_key, unique_value) VALUES ";
        db.execute(insert + "('a', 't', 'm1', 'email', NULL), ('b', 't', 'm2', 'email', NULL), "
                            "('c', 't', 'm3', 'email', 'x@example.org'), ('d', 't2', 'm4', 'email', 'x@example.org')");
        for (const auto& conflicting :
             {insert + "('e', 't', 'm5', 'email', 'x@example.org')", insert + "('f', 't', 'm1', 'email', NULL)",
              std::string("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) "
                          "VALUES ('l1', 't', 'm1', 'lib'), ('l2', 't', 'm1', 'lib')")}) {
            try {
                db.execute(conflicting);
                ADD_FAILURE() << "accepted: " << conflicting;
            } catch (const sqlite::SqliteError& error) {
                EXPECT_TRUE(error.isUniqueViolation()) << error.what();
            }
        }
    }
}

// The creation-order index goes where the one with the search text begins with it, and stays
// where that one is missing (an older store whose member tables the member store has not yet
// brought up to date).
TEST_F(MembersMigrations, TheCreationOrderIndexGoesOnlyBesideTheOneThatBeginsWithIt) {
    const std::string stable = "idx_members_tenant_created_stable";
    const auto indexCount = [&](Connection& db, const std::string& name) {
        return textOf(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '" + name + "'");
    };
    for (const bool withSearchText : {true, false}) {
        SCOPED_TRACE(withSearchText ? "with the search-text index" : "without it");
        auto db = migratedThrough("2026_12_31_000410_catalog_record_duplicate_indexes");
        db.execute("DROP INDEX IF EXISTS idx_members_tenant_created_search");
        if (withSearchText) {
            db.execute("CREATE INDEX idx_members_tenant_created_search ON members (tenant_id, created_at, id, search_index)");
        }
        db.execute("CREATE INDEX IF NOT EXISTS " + stable + " ON members (tenant_id, created_at, id)");
        runMigration(db, "2026_12_31_000500_member_created_order_index");
        EXPECT_EQ(indexCount(db, stable), withSearchText ? "0" : "1");
        // Run again, it finds nothing left to do.
        runMigration(db, "2026_12_31_000500_member_created_order_index");
        EXPECT_EQ(indexCount(db, stable), withSearchText ? "0" : "1");
    }
}

// The invoice index by member alone that member deletions made goes where the accounts keep
// their (organization, member) one, and a second run finds nothing to do.
TEST_F(MembersMigrations, TheInvoiceIndexByMemberAloneGoesBesideTheOrganizationsOne) {
    const std::string byMember = "idx_account_invoices_member_status";
    auto db = migratedThrough("2026_12_31_000500_member_created_order_index");
    ASSERT_EQ(textOf(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_account_invoices_tenant_member'"), "1");
    db.execute("CREATE INDEX " + byMember + " ON account_invoices (member_id, status)");
    for (int run = 1; run <= 2; ++run) {
        runMigration(db, "2026_12_31_000510_member_open_invoice_index");
        EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = '" + byMember + "'"), "0") << run;
    }
}

// A database of an older build: narrower member tables made by the member store, a users table
// without the member columns, and data that each step reshapes.
Connection olderDatabase() {
    auto db = Connection::openInMemory();
    db.execute(R"(
CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT UNIQUE, name TEXT, email TEXT, phone TEXT,
    dialing_code TEXT DEFAULT '+1', country_name TEXT DEFAULT 'USA', country_iso TEXT DEFAULT 'us', password TEXT);
CREATE TABLE tenants (id TEXT PRIMARY KEY, name TEXT, country TEXT, country_iso TEXT, dialing_code TEXT);
CREATE TABLE staff_roles (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, name TEXT NOT NULL, permissions TEXT,
    is_protected INTEGER DEFAULT 0);
CREATE TABLE member_types (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, name TEXT NOT NULL, code TEXT NOT NULL,
    description TEXT, status TEXT DEFAULT 'active', display_order INTEGER DEFAULT 0, created_at TEXT, updated_at TEXT);
CREATE TABLE member_type_fields (id TEXT PRIMARY KEY, member_type_id TEXT NOT NULL, field_key TEXT NOT NULL,
    label TEXT, input_type TEXT DEFAULT 'text', required INTEGER DEFAULT 0, locked INTEGER DEFAULT 0,
    enabled INTEGER DEFAULT 1, options_json TEXT, validation_json TEXT, display_order INTEGER DEFAULT 0);
CREATE TABLE members (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, user_id TEXT NOT NULL,
    member_type_id TEXT NOT NULL, membership_plan_id TEXT NOT NULL, full_name TEXT NOT NULL, email TEXT,
    dialing_code TEXT, country TEXT, country_iso TEXT, phone TEXT, phone_identity TEXT, created_at TEXT);
CREATE TABLE member_field_values (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, member_id TEXT NOT NULL,
    field_key TEXT NOT NULL, label TEXT, input_type TEXT DEFAULT 'text', value_json TEXT, display_value TEXT,
    unique_value TEXT, required INTEGER DEFAULT 0, display_order INTEGER DEFAULT 0, created_at TEXT, updated_at TEXT);

INSERT INTO tenants VALUES ('t1', 'Org', 'Bangladesh', 'bd', '+880'), ('t2', 'No code', 'India', 'in', '');

INSERT INTO staff_roles VALUES
    ('owner', 't1', 'Owner', '["a","b","a"]', 1),
    ('padded-admin', 't1', ' ADMIN ', NULL, 0),
    ('clerk', 't1', 'Clerk', '["a"]', 0),
    ('unreadable-admin', 't2', 'Admin', 'not json', 0),
    ('manager', 't2', 'Manager', '["members.promote","x"]', 1),
    ('blank-admin', 't3', 'admin', '   ', 0),
    ('administrator', 't1', 'Administrator', '[]', 0);

-- In row order: numbered 0 to 4.
INSERT INTO member_types (id, tenant_id, name, code) VALUES
    ('mt-a', 't1', 'Adult', 'ADULT'), ('', 't1', 'Empty', 'EMPTY'), ('mt-c', 't1', 'Child', 'CHILD'),
    ('mt-d', 't1', 'Staff', 'STAFF'), (NULL, 't1', 'Absent', 'ABSENT');

INSERT INTO member_type_fields (id, member_type_id, field_key, label, input_type, required, locked, enabled,
    options_json, validation_json) VALUES
    ('f-card', 'mt-a', 'library_card_number', 'Library Card Number', 'text', 0, 0, 0, NULL, NULL),
    ('f-gender', 'mt-a', 'gender', 'Gender', 'dropdown', 0, 0, 1, '["F","M"]', NULL),
    ('f-blood', 'mt-a', 'blood_group', 'Blood group', 'Dropdown', 0, 0, 1, '["A"]', NULL),
    ('f-barcode', 'mt-a', 'barcode', 'Barcode', 'text', 0, 0, 1, NULL, NULL),
    ('f-qr', 'mt-c', 'qr_code', 'QR', 'text', 0, 0, 1, NULL, NULL),
    ('f-email', 'mt-a', 'email', 'Email', 'email', 0, 0, 0, NULL, NULL),
    ('f-email-caps', 'mt-a', 'Email', 'Email 2', 'email', 0, 0, 0, NULL, NULL),
    ('f-guardian-name', 'mt-a', 'guardian_name', 'Guardian', 'text', 1, 1, 0, NULL, NULL),
    ('f-guardian-email', 'mt-a', 'guardian_email', 'Guardian email', 'email', 1, 1, 1, NULL, NULL),
    ('f-proof', 'mt-a', 'id_proof_type', 'ID proof', 'single_select', 1, 0, 1, '["Passport"]', '{"x":1}');

INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, dialing_code, country,
    country_iso, phone, phone_identity) VALUES
    ('m1', 't1', '-5', 'mt-a', 'p', 'Legacy', NULL, NULL, NULL, '(017) 1234-5678', NULL),
    ('m2', 't1', '-6', 'mt-a', 'p', 'No phone', '', NULL, NULL, '', NULL),
    ('m3', 't1', '7', 'mt-a', 'p', 'Positive', NULL, NULL, NULL, '555', NULL),
    ('m4', 't1', 'abc', 'mt-a', 'p', 'Not a number', NULL, NULL, NULL, '555', NULL),
    ('m5', 't1', '-8', 'mt-a', 'p', 'Own code', '+44', 'UK', 'gb', '555', '44555'),
    ('m6', 't2', '-9', 'mt-a', 'p', 'Org without code', NULL, NULL, NULL, '555', NULL),
    ('m7', 'gone', '-10', 'mt-a', 'p', 'Org missing', NULL, NULL, NULL, '555', NULL);

INSERT INTO member_field_values (id, tenant_id, member_id, field_key, label, display_value, required) VALUES
    ('v-card-1', 't1', 'm1', 'library_card_number', 'Card', 'M-001', 0),
    ('v-barcode', 't1', 'm1', 'barcode', 'Barcode', 'B1', 0),
    ('v-email', 't1', 'm1', 'email', 'Email', 'a@example.org', 0),
    ('v-guardian', 't1', 'm1', 'guardian_email', 'Guardian email', 'g@example.org', 1),
    ('v-proof', 't1', 'm1', 'id_proof_type', 'ID proof', 'Passport', 1),
    ('v-card-2', 't1', 'm2', 'library_card_number', 'Card', 'M-002', 0),
    ('v-qr', 't1', 'm2', 'qr_code', 'QR', 'Q2', 0);

INSERT INTO users (id, name, dialing_code, country_name, country_iso) VALUES
    (-5, 'Legacy', '+1', 'USA', 'us'), (-6, 'No phone', '+1', 'USA', 'us'), (7, 'Positive', '+1', 'USA', 'us'),
    (-8, 'Own code', '+1', 'USA', 'us'), (-10, 'Org missing', '+1', 'USA', 'us');
)");
    return db;
}

std::string rows(Connection& db, const std::string& columns, const std::string& table) {
    return textOf(db, "SELECT json_group_array(json_array(" + columns + ")) FROM (SELECT * FROM " + table +
                        " ORDER BY rowid)");
}

TEST_F(MembersMigrations, OlderDatabaseIsWidenedAndReshaped) {
    // The stored hash must show the rounds the product gives it.
    const shelvora::testing::ProductPasswordRounds productRounds;
    auto db = olderDatabase();
    runGroup(db);

    // Columns an older build lacked; existing rows read their defaults.
    EXPECT_EQ(rows(db, "id, template_key", "member_types"),
              R"([["mt-a","blank"],["","blank"],["mt-c","blank"],["mt-d","blank"],[null,"blank"]])");
    EXPECT_EQ(textOf(db, "SELECT json_array(email_is_virtual, phone_identity) FROM users WHERE id = 7"), "[0,null]");
    EXPECT_TRUE(indexExists(db, "idx_member_types_tenant_name", true));
    EXPECT_TRUE(indexExists(db, "idx_member_type_fields_unique", true));

    const std::map<std::string, std::string> fields = {
        {"f-card", R"(["library_card_number","Member ID","text",1,1,1,null,null,"general"])"},
        {"f-gender", R"(["gender","Gender","single_select",0,0,1,"[\"F\",\"M\"]",null,"general"])"},
        {"f-blood", R"(["blood_group","Blood group","Dropdown",0,0,1,"[\"A\"]",null,"general"])"},
        {"f-email", R"(["email","Email","email",1,1,1,null,null,"general"])"},
        {"f-email-caps", R"(["Email","Email 2","email",0,0,0,null,null,"general"])"},
        {"f-guardian-name", R"(["guardian_name","Guardian","text",0,0,0,null,null,"general"])"},
        {"f-guardian-email", R"(["guardian_email","Guardian email","email",0,0,1,null,null,"general"])"},
        {"f-proof", R"(["id_proof_type","ID proof","text",1,0,1,"[]","{}","general"])"},
    };
    for (const auto& [id, expected] : fields) {
        EXPECT_EQ(textOf(db,
                         "SELECT json_array(field_key, label, input_type, required, locked, enabled, options_json, "
                         "validation_json, section) FROM member_type_fields WHERE id = ?",
                         {id}),
                  expected)
            << id;
    }
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM member_type_fields WHERE field_key IN ('barcode', 'qr_code')"), "0");
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM member_field_values WHERE field_key IN ('barcode', 'qr_code')"), "0");

    // Member types without a Member ID field get one; ids that are empty or absent are passed over.
    EXPECT_EQ(textOf(db, "SELECT json_group_array(member_type_id) FROM (SELECT member_type_id FROM member_type_fields "
                         "WHERE field_key = 'library_card_number' ORDER BY rowid)"),
              R"(["mt-a","mt-c","mt-d"])");
    const auto added = db.queryOne(
        "SELECT id, label, section, input_type, required, locked, enabled, options_json, validation_json, "
        "display_order, created_at, updated_at FROM member_type_fields WHERE member_type_id = 'mt-d' "
        "AND field_key = 'library_card_number'");
    ASSERT_TRUE(added);
    EXPECT_EQ((*added)["id"], "member-id-field-mt-d-3");
    EXPECT_EQ(textOf(db, "SELECT id FROM member_type_fields WHERE member_type_id = 'mt-c' AND field_key = "
                         "'library_card_number'"),
              "member-id-field-mt-c-2");
    EXPECT_EQ((*added)["label"], "Member ID");
    EXPECT_EQ((*added)["section"], "common");
    EXPECT_EQ((*added)["input_type"], "text");
    EXPECT_EQ((*added)["required"], 1);
    EXPECT_EQ((*added)["locked"], 1);
    EXPECT_EQ((*added)["enabled"], 1);
    EXPECT_TRUE((*added)["options_json"].is_null());
    EXPECT_EQ((*added)["validation_json"], R"({"unique":true})");
    EXPECT_EQ((*added)["display_order"], 8);
    EXPECT_EQ((*added)["created_at"], (*added)["updated_at"]);
    EXPECT_TRUE(std::regex_match((*added)["created_at"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z)")));

    const std::map<std::string, std::string> values = {
        {"v-card-1", R"(["Member ID",1,"M-001"])"},
        {"v-card-2", R"(["Member ID",1,"M-002"])"},
        {"v-email", R"(["Email",1,"a@example.org"])"},
        {"v-guardian", R"(["Guardian email",0,"g@example.org"])"},
        {"v-proof", R"(["ID proof",1,"Passport"])"},
    };
    for (const auto& [id, expected] : values) {
        EXPECT_EQ(textOf(db, "SELECT json_array(label, required, display_value) FROM member_field_values WHERE id = ?",
                         {id}),
                  expected)
            << id;
    }

    // Every member type gets the same default password hash, never a blank one.
    const std::string hash = textOf(db, "SELECT default_password_hash FROM member_types WHERE id = 'mt-a'");
    EXPECT_TRUE(std::regex_match(hash, std::regex("bv_pwd_v1:pbkdf2_sha256:120000:[0-9a-f]{64}"))) << hash;
    EXPECT_EQ(textOf(db, "SELECT COUNT(DISTINCT default_password_hash) FROM member_types"), "1");
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM member_types WHERE default_password_hash IS NULL"), "0");

    // The visible Member ID is copied into the member row.
    EXPECT_EQ(rows(db, "id, library_card_number", "members"),
              R"([["m1","M-001"],["m2","M-002"],["m3",null],["m4",null],["m5",null],["m6",null],["m7",null]])");
    EXPECT_TRUE(indexExists(db, "idx_members_tenant_member_id_sort", false));

    // Legacy members take the organization's phone country; everyone else is left alone.
    EXPECT_EQ(rows(db, "id, dialing_code, country, country_iso, phone_identity", "members"),
              R"([["m1","+880","Bangladesh","bd","88001712345678"],["m2","",null,null,null],)"
              R"(["m3",null,null,null,null],["m4",null,null,null,null],["m5","+44","UK","gb","44555"],)"
              R"(["m6",null,null,null,null],["m7",null,null,null,null]])");
    EXPECT_EQ(rows(db, "id, dialing_code, country_name, country_iso, phone_identity", "users"),
              R"([[-10,"+1","USA","us",null],[-8,"+44","UK","gb","44555"],[-6,"+1","USA","us",null],)"
              R"([-5,"+880","Bangladesh","bd","88001712345678"],[7,"+1","USA","us",null]])");

    // The protected role and roles named admin get the batch keys at the end, without repeats.
    const std::string batchKeys = R"("members.batch_update","members.batch_delete","members.promote")";
    const std::map<std::string, std::string> expectedRoles = {
        {"owner", R"(["a","b",)" + batchKeys + "]"},
        {"padded-admin", "[" + batchKeys + "]"},
        {"clerk", R"(["a"])"},
        {"unreadable-admin", "[" + batchKeys + "]"},
        {"manager", R"(["members.promote","x","members.batch_update","members.batch_delete"])"},
        {"blank-admin", "[" + batchKeys + "]"},
        {"administrator", "[]"},
    };
    std::map<std::string, std::string> roles;
    for (const auto& row : db.query("SELECT id, permissions FROM staff_roles")) {
        roles[row["id"].get<std::string>()] = row["permissions"].get<std::string>();
    }
    EXPECT_EQ(roles, expectedRoles);

    const std::string before = schemaAndRowsDump(db);
    runGroup(db);
    EXPECT_EQ(schemaAndRowsDump(db), before);
}

TEST_F(MembersMigrations, DefaultPasswordFillsOnlyMissingHashesWithOneRandomHashPerInstallation) {
    // The stored hash must show the rounds the product gives it.
    const shelvora::testing::ProductPasswordRounds productRounds;
    const auto backfilled = [](const std::vector<sqlite::Value>& stored) {
        auto db = migratedThrough("2026_05_20_999999");
        for (std::size_t i = 0; i < stored.size(); ++i) {
            db.execute("INSERT INTO member_types (id, tenant_id, name, code, default_password_hash) VALUES (?, 't', ?, ?, ?)",
                       {"mt" + std::to_string(i), "n" + std::to_string(i), "c" + std::to_string(i), stored[i]});
        }
        runMigration(db, kDefaultPassword);
        std::vector<std::string> hashes;
        for (const auto& row : db.query("SELECT default_password_hash FROM member_types ORDER BY rowid")) {
            hashes.push_back(row["default_password_hash"].get<std::string>());
        }
        return hashes;
    };
    const auto first = backfilled({sqlite::Value(), "", "   ", "bv_pwd_v1:pbkdf2_sha256:120000:kept"});
    ASSERT_EQ(first.size(), 4u);
    EXPECT_TRUE(std::regex_match(first[0], std::regex("bv_pwd_v1:pbkdf2_sha256:120000:[0-9a-f]{64}"))) << first[0];
    EXPECT_EQ(first[1], first[0]);
    EXPECT_EQ(first[2], first[0]);
    EXPECT_EQ(first[3], "bv_pwd_v1:pbkdf2_sha256:120000:kept");

    // Nothing built in: another installation's member types get another password.
    const auto second = backfilled({sqlite::Value()});
    EXPECT_NE(second[0], first[0]);
}

// At start-up the salt is read through the store whose opening runs the migration.
TEST_F(MembersMigrations, DefaultPasswordHashTakesTheSaltFromTheStoreBeingOpened) {
    const shelvora::testing::ProductPasswordRounds productRounds;
    testing::IsolatedDataFolder folder;
    const auto file = folder.root() / "store.sqlite";
    const auto upTo = [](const std::string& lastId) {
        return [lastId] {
            MigrationList list;
            for (const auto& migration : SqliteMigrationRegistry::all()) {
                if (migration->id() <= lastId) list.push_back(migration);
            }
            return list;
        };
    };
    auto options = testing::storeOptions(file, std::make_shared<testing::FixedKeyProvider>(testing::kKeyA));
    options.migrations = upTo("2026_05_20_999999");
    {
        SqliteDatabase older(options);
        older.init();
        older.executeTransaction([](Connection& db) {
            db.execute("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('mt', 't', 'Adult', 'ADULT')");
        });
    }
    options.migrations = upTo(kDefaultPassword);
    SqliteDatabase store(options);
    SecurityService::configureKeys({[&store] { return getOrCreatePasswordHashSalt(store); }, {}});
    store.init();
    ASSERT_TRUE(store.isOpen()) << store.lastInitError().value_or("");
    store.executeTransaction([](Connection& db) {
        EXPECT_TRUE(std::regex_match(textOf(db, "SELECT default_password_hash FROM member_types"),
                                     std::regex("bv_pwd_v1:pbkdf2_sha256:120000:[0-9a-f]{64}")));
        EXPECT_NE(textOf(db, "SELECT value FROM sys_metadata WHERE key = 'password_hash_salt'"), "<null>");
    });
}

TEST_F(MembersMigrations, DefaultPasswordsAreEightRandomDigits) {
    std::set<std::string> seen;
    std::set<char> digits;
    for (int i = 0; i < 200; ++i) {
        const std::string password = generateDefaultMemberPassword();
        ASSERT_TRUE(std::regex_match(password, std::regex("[0-9]{8}"))) << password;
        seen.insert(password);
        digits.insert(password.begin(), password.end());
    }
    EXPECT_GT(seen.size(), 190u);
    EXPECT_EQ(digits.size(), 10u);
}

TEST_F(MembersMigrations, VisibleMemberIdFillsOnlyBlankCopies) {
    auto db = migratedThrough("2026_05_22_000003");
    db.execute(R"(
INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, library_card_number) VALUES
    ('null', 't', '1', 'mt', 'p', 'A', NULL), ('blank', 't', '2', 'mt', 'p', 'B', '  '),
    ('tab', 't', '3', 'mt', 'p', 'C', char(9)), ('kept', 't', '4', 'mt', 'p', 'D', 'K-9'),
    ('no-value', 't', '5', 'mt', 'p', 'E', ' ');
INSERT INTO member_field_values (id, tenant_id, member_id, field_key, display_value) VALUES
    ('1', 't', 'null', 'library_card_number', 'M-1'), ('2', 't', 'blank', 'library_card_number', 'M-2'),
    ('3', 't', 'tab', 'library_card_number', 'M-3'), ('4', 't', 'kept', 'library_card_number', 'M-4'),
    ('5', 't', 'no-value', 'email', 'e@example.org');
)");
    runMigration(db, kVisibleId);
    EXPECT_EQ(rows(db, "id, library_card_number", "members"),
              R"([["null","M-1"],["blank","M-2"],["tab","M-3"],["kept","K-9"],["no-value",null]])");
}

TEST_F(MembersMigrations, StepsThatNeedAMissingTableAreSkipped) {
    auto db = Connection::openInMemory();
    for (const auto& id : kGroup) {
        if (id == kMemberTypes || id == kMembers) continue;
        runMigration(db, id);
    }
    EXPECT_TRUE(db.tableExists("member_batch_jobs"));
    EXPECT_FALSE(db.tableExists("members"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::migrations
