#include <algorithm>
#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "schema_probe.h"

namespace shelvora::migrations {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing::schema_probe;
using sqlite::Connection;

constexpr const char* kUserProfileFields = "2026_05_02_000001_user_profile_fields";
constexpr const char* kStaffRoles = "2026_05_05_000001_staff_roles";
constexpr const char* kUserGlobalPrefs = "2026_05_19_000001_user_global_prefs";
constexpr const char* kUserUpdatedAt = "2026_05_21_000001_user_updated_at";
constexpr const char* kLocalTenantAlignment = "2026_05_22_000001_local_tenant_alignment";
constexpr const char* kOrganizationCalendar = "2026_08_20_000001_organization_calendar";
constexpr const char* kNotificationManagement = "2026_08_20_000002_notification_management";
constexpr const char* kLibraryLogo = "2026_09_30_000001_library_logo";
constexpr const char* kPeriodicalRegister = "2026_09_30_170000_periodical_register_permission";
constexpr const char* kNotificationPassCandidateIndexes = "2026_12_30_000400_notification_pass_candidate_indexes";
constexpr const char* kNotificationHistoryLibraryIndex = "2026_12_30_000500_notification_history_library_index";
constexpr const char* kNotificationUsageTally = "2026_12_30_000510_notification_usage_tally";

TEST(UsersOrganizationMigrations, AreRegisteredWithTheirDescriptions) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {kUserProfileFields, "Add address and profile image fields to users"},
        {kStaffRoles, "Add tenant-wide staff roles"},
        {kUserGlobalPrefs, "Add user-scoped global preferences JSON"},
        {kUserUpdatedAt, "Add updated_at timestamp to local users"},
        {kLocalTenantAlignment, "Ensure local tenant records exist for stored tenant-scoped data"},
        {kOrganizationCalendar, "Add organization weekly holidays, custom holidays, and due-date policy"},
        {kNotificationManagement, "Add local notification templates, rules, gateways, and delivery history"},
        {kLibraryLogo, "Add the optional logo field to local libraries"},
        {kPeriodicalRegister, "Grant Periodical Register access to existing collection roles"},
    };
    for (const auto& [id, description] : expected) {
        bool found = false;
        for (const auto& migration : SqliteMigrationRegistry::all()) {
            if (migration->id() != id) continue;
            found = true;
            EXPECT_EQ(migration->description(), description) << id;
        }
        EXPECT_TRUE(found) << id;
    }
}

TEST(UsersOrganizationMigrations, NewDatabaseGetsCalendarAndNotificationTables) {
    auto db = migratedThrough(kPeriodicalRegister);

    const std::vector<std::pair<std::string, std::vector<std::string>>> expectedColumns = {
        {"organization_calendar_settings",
         {"tenant_id", "weekly_holidays_json", "extend_due_date", "created_by", "updated_by", "created_at",
          "updated_at"}},
        {"organization_holidays",
         {"id", "tenant_id", "holiday_date", "reason", "created_by", "updated_by", "created_at", "updated_at"}},
        {"local_notification_templates",
         {"id", "tenant_id", "event_key", "channel", "name", "subject", "title", "body", "action_url",
          "description", "status", "version", "updated_by", "created_at", "updated_at"}},
        {"local_notification_rules",
         {"id", "tenant_id", "library_id", "event_key", "channel", "enabled", "template_id", "updated_by",
          "created_at", "updated_at"}},
        {"local_notification_gateways",
         {"id", "tenant_id", "channel", "gateway_type", "provider", "active", "public_config_json",
          "encrypted_secret", "verified_at", "updated_by", "created_at", "updated_at"}},
        {"local_notification_deliveries",
         {"id", "tenant_id", "library_id", "member_id", "member_name", "member_number", "event_key", "channel",
          "template_id", "dedupe_key", "status", "recipient_masked", "rendered_subject", "rendered_body",
          "provider", "billable_units", "attempts", "failure_reason", "created_at", "next_attempt_at",
          "processing_at", "sent_at"}},
    };
    for (const auto& [table, columns] : expectedColumns) {
        EXPECT_EQ(db.columnNames(table), columns) << table;
    }

    struct IndexCase {
        std::string table, index;
        bool unique;
        std::vector<std::string> columns;
    };
    const std::vector<IndexCase> indexes = {
        {"staff_roles", "idx_staff_roles_tenant_name", true, {"tenant_id", "name"}},
        {"organization_holidays", "organization_holiday_tenant_date", true, {"tenant_id", "holiday_date"}},
        {"organization_holidays", "organization_holiday_month", false, {"tenant_id", "holiday_date"}},
        {"local_notification_templates", "local_notification_template_lookup", false,
         {"tenant_id", "event_key", "channel"}},
        {"local_notification_rules", "local_notification_rule_identity", true,
         {"tenant_id", "<expr>", "event_key", "channel"}},
        {"local_notification_gateways", "local_notification_gateway_identity", true, {"tenant_id", "channel"}},
        {"local_notification_deliveries", "local_notification_history_search", false,
         {"tenant_id", "created_at", "member_name", "member_number", "channel", "status"}},
        {"local_notification_deliveries", "local_notification_delivery_dedupe", true,
         {"tenant_id", "dedupe_key", "channel"}},
    };
    for (const auto& index : indexes) {
        EXPECT_EQ(indexColumns(db, index.index), index.columns) << index.index;
        EXPECT_EQ(isUniqueIndex(db, index.table, index.index), index.unique) << index.index;
    }

    // Defaults the stores rely on.
    db.execute("INSERT INTO organization_calendar_settings (tenant_id, created_at, updated_at) VALUES ('t', 'c', 'u')");
    EXPECT_EQ(maybeText(db, "SELECT weekly_holidays_json FROM organization_calendar_settings"), "[0]");
    EXPECT_EQ(db.queryValue("SELECT extend_due_date FROM organization_calendar_settings")->toJson(), 1);
    db.execute(
        "INSERT INTO local_notification_templates (id, tenant_id, event_key, channel, name, body) "
        "VALUES ('tpl', 't', 'due', 'email', 'Due', 'Body')");
    EXPECT_EQ(maybeText(db, "SELECT status FROM local_notification_templates"), "active");
    EXPECT_EQ(db.queryValue("SELECT version FROM local_notification_templates")->toJson(), 1);
}

TEST(UsersOrganizationMigrations, IndexesEnforceOneHolidayRuleGatewayAndDedupedDelivery) {
    auto db = baseline();
    runMigration(db, kOrganizationCalendar);
    runMigration(db, kNotificationManagement);

    // One organization-wide rule (no library) per event and channel; a library rule beside it is fine.
    db.execute(
        "INSERT INTO local_notification_rules (id, tenant_id, library_id, event_key, channel, template_id) "
        "VALUES ('r1', 't', NULL, 'due', 'email', 'tpl'), ('r2', 't', 'lib', 'due', 'email', 'tpl')");
    EXPECT_THROW(db.execute("INSERT INTO local_notification_rules (id, tenant_id, library_id, event_key, channel, "
                            "template_id) VALUES ('r3', 't', NULL, 'due', 'email', 'tpl')"),
                 sqlite::SqliteError);

    db.execute(
        "INSERT INTO local_notification_gateways (id, tenant_id, channel, gateway_type) "
        "VALUES ('g1', 't', 'sms', 'http')");
    EXPECT_THROW(db.execute("INSERT INTO local_notification_gateways (id, tenant_id, channel, gateway_type) "
                            "VALUES ('g2', 't', 'sms', 'http')"),
                 sqlite::SqliteError);

    // Deliveries without a dedupe key repeat freely; with one they exist once per organization and channel.
    db.execute(
        "INSERT INTO local_notification_deliveries (id, tenant_id, event_key, channel, status, dedupe_key) "
        "VALUES ('d1', 't', 'due', 'email', 'sent', NULL), ('d2', 't', 'due', 'email', 'sent', NULL), "
        "('d3', 't', 'due', 'email', 'sent', 'k'), ('d4', 't', 'due', 'sms', 'sent', 'k')");
    EXPECT_THROW(db.execute("INSERT INTO local_notification_deliveries (id, tenant_id, event_key, channel, status, "
                            "dedupe_key) VALUES ('d5', 't', 'due', 'email', 'sent', 'k')"),
                 sqlite::SqliteError);

    db.execute("INSERT INTO organization_holidays (id, tenant_id, holiday_date, created_at, updated_at) "
               "VALUES ('h1', 't', '2026-12-25', 'c', 'u')");
    EXPECT_THROW(db.execute("INSERT INTO organization_holidays (id, tenant_id, holiday_date, created_at, updated_at) "
                            "VALUES ('h2', 't', '2026-12-25', 'c', 'u')"),
                 sqlite::SqliteError);
}

// A users and libraries table as an early build made them: none of the later columns.
Connection oldUsersAndLibraries() {
    auto db = Connection::openInMemory();
    db.execute(
        "CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, email TEXT, password TEXT);"
        "CREATE TABLE libraries (id TEXT PRIMARY KEY, tenant_id TEXT, name TEXT);"
        "INSERT INTO users (name, email, password) VALUES ('Ada', 'ada@example.org', 'hash');"
        "INSERT INTO libraries VALUES ('lib-1', 't', 'Main')");
    return db;
}

TEST(UsersOrganizationMigrations, ColumnStepsWidenOldTablesOnceAndKeepRows) {
    auto db = oldUsersAndLibraries();
    const std::vector<std::string> steps = {kUserProfileFields, kUserGlobalPrefs, kUserUpdatedAt, kLibraryLogo};
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& id : steps) runMigration(db, id);
        EXPECT_EQ(db.columnNames("users"), (std::vector<std::string>{"id", "name", "email", "password", "address",
                                                                     "profile_image", "global_prefs", "updated_at"}))
            << "pass " << pass;
        EXPECT_EQ(db.columnNames("libraries"), (std::vector<std::string>{"id", "tenant_id", "name", "logo"}));
    }
    const auto user = db.queryOne("SELECT * FROM users");
    EXPECT_EQ((*user)["name"], "Ada");
    EXPECT_EQ((*user)["password"], "hash");
    EXPECT_TRUE((*user)["address"].is_null());
    EXPECT_EQ(maybeText(db, "SELECT name FROM libraries WHERE id = 'lib-1'"), "Main");
}

TEST(UsersOrganizationMigrations, ColumnStepsPassOverMissingTablesAndPresentColumns) {
    auto empty = Connection::openInMemory();
    for (const auto* id : {kUserProfileFields, kUserGlobalPrefs, kUserUpdatedAt, kLibraryLogo}) {
        EXPECT_NO_THROW(runMigration(empty, id)) << id;
    }
    EXPECT_FALSE(empty.tableExists("users"));
    EXPECT_FALSE(empty.tableExists("libraries"));

    // Only one of the two profile columns present: the other is still added.
    auto partial = Connection::openInMemory();
    partial.execute("CREATE TABLE users (id INTEGER PRIMARY KEY, address TEXT)");
    runMigration(partial, kUserProfileFields);
    EXPECT_EQ(partial.columnNames("users"), (std::vector<std::string>{"id", "address", "profile_image"}));
}

TEST(UsersOrganizationMigrations, StaffRolesTableIsCreatedWhereMissingWithUniqueNamesPerOrganization) {
    auto db = Connection::openInMemory();
    runMigration(db, kStaffRoles);
    runMigration(db, kStaffRoles);
    EXPECT_EQ(db.columnNames("staff_roles"),
              (std::vector<std::string>{"id", "tenant_id", "name", "description", "permissions", "is_protected",
                                        "is_active", "created_at", "updated_at"}));
    db.execute("INSERT INTO staff_roles (id, tenant_id, name) VALUES ('r1', 't1', 'Clerk'), ('r2', 't2', 'Clerk')");
    EXPECT_THROW(db.execute("INSERT INTO staff_roles (id, tenant_id, name) VALUES ('r3', 't1', 'Clerk')"),
                 sqlite::SqliteError);
    EXPECT_EQ(db.queryValue("SELECT is_protected FROM staff_roles WHERE id = 'r1'")->toJson(), 0);
    EXPECT_EQ(db.queryValue("SELECT is_active FROM staff_roles WHERE id = 'r1'")->toJson(), 1);
}

// --- organization rows for stored data ---

// Baseline tables plus the member tables as the member store makes them (only the columns used here).
Connection tenantFixture() {
    auto db = baseline();
    db.execute(
        "CREATE TABLE members (id TEXT PRIMARY KEY, tenant_id TEXT, full_name TEXT);"
        "INSERT INTO members VALUES ('m1', 'org-members', 'Ada'), ('m2', 'org-members', 'Bo'), "
        "('m3', '', 'Blank'), ('m4', '   ', 'Spaces'), ('m5', NULL, 'Null');"
        "INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-1', '  org-libraries  ', 'Branch')");
    return db;
}

std::vector<std::string> tenantIds(Connection& db) {
    std::vector<std::string> ids;
    for (const auto& row : db.query("SELECT id FROM tenants ORDER BY id")) ids.push_back(row["id"].get<std::string>());
    return ids;
}

TEST(UsersOrganizationMigrations, TenantAlignmentCopiesTheLocalOrganizationForEachStoredId) {
    auto db = tenantFixture();
    db.execute(
        "INSERT INTO tenants (id, name, domain, country, country_iso, dialing_code, phone, stationary_settings, "
        "created_at) VALUES ('local-organization', 'City Library', 'city.example', 'Bangladesh', 'bd', '+880', "
        "'123', '{\"a\":1}', '2026-01-02T03:04:05.000Z')");

    runMigration(db, kLocalTenantAlignment);

    EXPECT_EQ(tenantIds(db), (std::vector<std::string>{"local-organization", "org-libraries", "org-members"}));
    const auto local = db.queryOne("SELECT * FROM tenants WHERE id = 'local-organization'");
    for (const char* id : {"org-libraries", "org-members"}) {
        auto copy = *db.queryOne("SELECT * FROM tenants WHERE id = ?", {id});
        copy["id"] = "local-organization";
        EXPECT_EQ(copy, *local) << id;
    }
    EXPECT_FALSE(db.tableExists("tenant_alignment_template"));

    // A second run finds every id in place.
    const auto before = db.query("SELECT * FROM tenants ORDER BY id");
    runMigration(db, kLocalTenantAlignment);
    EXPECT_EQ(db.query("SELECT * FROM tenants ORDER BY id"), before);
}

TEST(UsersOrganizationMigrations, TenantAlignmentCopiesColumnsBeyondTheBaseline) {
    auto db = tenantFixture();
    db.execute("ALTER TABLE tenants ADD COLUMN library_dna_json TEXT");
    db.execute("INSERT INTO tenants (id, name, library_dna_json) VALUES ('local-organization', 'Local', '{\"q\":2}')");
    runMigration(db, kLocalTenantAlignment);
    EXPECT_EQ(maybeText(db, "SELECT library_dna_json FROM tenants WHERE id = 'org-members'"), "{\"q\":2}");
}

TEST(UsersOrganizationMigrations, TenantAlignmentWithoutLocalOrganizationWritesDefaultNameAndTime) {
    auto db = tenantFixture();
    db.execute("INSERT INTO tenants (id, name) VALUES ('org-members', 'Existing')");
    const auto start = std::chrono::system_clock::now();

    runMigration(db, kLocalTenantAlignment);

    EXPECT_EQ(tenantIds(db), (std::vector<std::string>{"org-libraries", "org-members"}));
    EXPECT_EQ(maybeText(db, "SELECT name FROM tenants WHERE id = 'org-members'"), "Existing");
    const auto row = *db.queryOne("SELECT * FROM tenants WHERE id = 'org-libraries'");
    EXPECT_EQ(row["name"], "Local Database Library");
    EXPECT_TRUE(row["domain"].is_null());
    EXPECT_TRUE(row["stationary_settings"].is_null());
    const auto createdAt = row["created_at"].get<std::string>();
    EXPECT_TRUE(std::regex_match(createdAt, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?Z)")))
        << createdAt;
    const auto year = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(start)).year();
    EXPECT_EQ(createdAt.substr(0, 4), std::to_string(static_cast<int>(year)));
}

TEST(UsersOrganizationMigrations, TenantAlignmentLeavesDatabasesWithoutUsableIdsAlone) {
    struct Case {
        const char* name;
        const char* setup;
    };
    const std::vector<Case> cases = {
        {"no stored rows", ""},
        {"only blank or null ids", "INSERT INTO libraries (id, tenant_id) VALUES ('a', ''), ('b', '  '), ('c', NULL)"},
        {"member table without tenant_id",
         "CREATE TABLE members (id TEXT PRIMARY KEY, full_name TEXT); INSERT INTO members VALUES ('m', 'Ada')"},
        {"ids already present",
         "INSERT INTO tenants (id, name) VALUES ('t1', 'One'); "
         "INSERT INTO staff_roles (id, tenant_id, name) VALUES ('r', 't1', 'Clerk')"},
    };
    for (const auto& testCase : cases) {
        auto db = baseline();
        if (*testCase.setup) db.execute(testCase.setup);
        const auto before = db.query("SELECT * FROM tenants ORDER BY id");
        runMigration(db, kLocalTenantAlignment);
        EXPECT_EQ(db.query("SELECT * FROM tenants ORDER BY id"), before) << testCase.name;
    }

    // No tenants table at all: nothing to write to, and no error.
    auto bare = Connection::openInMemory();
    bare.execute("CREATE TABLE libraries (id TEXT PRIMARY KEY, tenant_id TEXT); INSERT INTO libraries VALUES ('l', 't')");
    EXPECT_NO_THROW(runMigration(bare, kLocalTenantAlignment));
    EXPECT_FALSE(bare.tableExists("tenants"));
}

// --- permission grants ---

struct GrantCase {
    const char* migration;
    bool isProtected;
    std::optional<std::string> stored;
    std::optional<std::string> expected;  // the stored text afterwards
};

void checkGrants(const std::vector<GrantCase>& cases) {
    auto db = baseline();
    for (size_t i = 0; i < cases.size(); ++i) {
        insertNumberedRole(db, i, "t", cases[i].stored, cases[i].isProtected ? 1 : 0);
    }
    // Each migration runs twice: the second run must change nothing further.
    std::vector<std::string> migrations;
    for (const auto& testCase : cases) {
        if (migrations.empty() || migrations.back() != testCase.migration) migrations.push_back(testCase.migration);
    }
    for (const auto& id : migrations) {
        runMigration(db, id);
        runMigration(db, id);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(permissionsOf(db, roleId(i)), cases[i].expected)
            << "case " << i << " stored " << cases[i].stored.value_or("NULL");
    }
}

TEST(UsersOrganizationMigrations, CalendarKeysGoToRolesWithSettingsOrOrganizationMenus) {
    checkGrants({
        {kOrganizationCalendar, false, R"(["menu.calendar.view","menu.settings.view"])",
         R"(["calendar.view","menu.calendar.view","menu.settings.view"])"},
        {kOrganizationCalendar, false, R"(["menu.organization.view"])",
         R"(["calendar.view","menu.calendar.view","menu.organization.view"])"},
        // Not qualifying: left exactly as stored, unreadable values included.
        {kOrganizationCalendar, false, R"([ "calendar.view" ])", R"([ "calendar.view" ])"},
        {kOrganizationCalendar, false, "Menu.Settings.View", "Menu.Settings.View"},
        {kOrganizationCalendar, false, R"(["Menu.Settings.View"])", R"(["Menu.Settings.View"])"},
        {kOrganizationCalendar, true, std::nullopt, std::nullopt},
    });
}

TEST(UsersOrganizationMigrations, NotificationKeysFollowProtectionOrganizationAndAuditViews) {
    const std::string allEight =
        R"(["menu.notifications.view","notifications.gateways.manage","notifications.history.view",)"
        R"("notifications.rules.manage","notifications.templates.manage","notifications.tests.send",)"
        R"("notifications.usage.view","notifications.view"])";
    checkGrants({
        {kNotificationManagement, true, "not json", allEight},
        {kNotificationManagement, true, std::nullopt, allEight},
        {kNotificationManagement, false, R"(["organization.view"])",
         R"(["menu.notifications.view","notifications.view","organization.view"])"},
        {kNotificationManagement, false, R"(["audit_logs.view"])", R"(["audit_logs.view","notifications.history.view"])"},
        // Every role is written back: sorted, without repeats, unreadable values as an empty array.
        {kNotificationManagement, false, R"(["b.view","a.view","b.view"])", R"(["a.view","b.view"])"},
        {kNotificationManagement, false, std::nullopt, "[]"},
        {kNotificationManagement, false, "   ", "[]"},
        {kNotificationManagement, false, R"({"organization.view":true})", "[]"},
    });
}

TEST(UsersOrganizationMigrations, PeriodicalRegisterGoesOnlyToRolesWithBothCollectionKeys) {
    checkGrants({
        {kPeriodicalRegister, false, R"(["menu.collections.view","collections.view"])",
         R"(["collections.view","menu.collections.view","periodical_register.view"])"},
        {kPeriodicalRegister, false, R"(["menu.collections.view"])", R"(["menu.collections.view"])"},
        {kPeriodicalRegister, false, R"(["collections.view", "menu.collections.view", "periodical_register.view"])",
         R"(["collections.view", "menu.collections.view", "periodical_register.view"])"},
        {kPeriodicalRegister, true, "[]", "[]"},
    });
}

TEST(UsersOrganizationMigrations, NewDatabaseRunsTheGrantsOverRolesCreatedBeforeThem) {
    auto db = migratedThrough(kLocalTenantAlignment);
    db.execute(
        "INSERT INTO staff_roles (id, tenant_id, name, permissions, is_protected) VALUES "
        "('owner', 't', 'Owner', '[]', 1), "
        "('clerk', 't', 'Clerk', '[\"menu.settings.view\",\"organization.view\",\"menu.collections.view\","
        "\"collections.view\"]', 0)");
    runMigrationsBetween(db, kLocalTenantAlignment, kPeriodicalRegister);
    const auto clerk = decodePermissionKeys(*maybeText(db, "SELECT permissions FROM staff_roles WHERE id = 'clerk'"));
    for (const char* key : {"calendar.view", "menu.calendar.view", "menu.notifications.view", "notifications.view",
                            "periodical_register.view"}) {
        EXPECT_NE(std::find(clerk.begin(), clerk.end(), key), clerk.end()) << key;
    }
    EXPECT_TRUE(std::is_sorted(clerk.begin(), clerk.end()));
}

// Whichever time-order index of the history an older store has, it gives way to one that also
// holds the library; a store that has no deliveries yet is left for the notification store to
// make them.
TEST(UsersOrganizationMigrations, HistoryTimeOrderIndexComesToHoldTheLibrary) {
    const std::vector<std::string> timeOrder = {"tenant_id", "created_at",    "library_id", "member_name", "member_number",
                                                "event_key", "member_id", "channel",    "status"};
    for (const std::string older : {"local_notification_history_search", "local_notification_history_text"}) {
        auto db = migratedThrough(kNotificationPassCandidateIndexes);
        if (older == "local_notification_history_text") {
            db.execute("DROP INDEX local_notification_history_search");
            db.execute(
                "CREATE INDEX local_notification_history_text ON local_notification_deliveries(tenant_id,created_at,"
                "member_name,member_number,event_key,member_id,channel,status)");
        }
        ASSERT_TRUE(indexExists(db, older));
        runMigration(db, kNotificationHistoryLibraryIndex);
        EXPECT_FALSE(indexExists(db, older)) << older;
        EXPECT_EQ(indexColumns(db, "local_notification_history_time"), timeOrder) << older;
        // Run again, as a store repeats a step: nothing changes.
        runMigrationOutsideTransaction(db, kNotificationHistoryLibraryIndex);
        EXPECT_EQ(indexColumns(db, "local_notification_history_time"), timeOrder) << older;
    }

    auto fresh = baseline();
    ASSERT_FALSE(fresh.tableExists("local_notification_deliveries"));
    runMigration(fresh, kNotificationHistoryLibraryIndex);
    EXPECT_FALSE(indexExists(fresh, "local_notification_history_time"));
}


// The deliveries already stored are summed into the usage tally once: per organization and
// channel, the billed units of the sent and delivered ones only.
TEST(UsersOrganizationMigrations, UsageTallySumsTheStoredDeliveriesOnce) {
    auto db = migratedThrough(kNotificationHistoryLibraryIndex);
    db.execute(
        "INSERT INTO local_notification_deliveries (id, tenant_id, event_key, channel, status, billable_units) VALUES "
        "('a', 't1', 'item_issued', 'sms', 'sent', 2), ('b', 't1', 'item_issued', 'sms', 'delivered', 3), "
        "('c', 't1', 'item_issued', 'sms', 'failed', 5), ('d', 't1', 'item_issued', 'email', 'sent', 1), "
        "('e', 't2', 'item_issued', 'sms', 'sent', 7), ('f', 't1', 'item_issued', 'sms', 'queued', 11)");
    runMigration(db, kNotificationUsageTally);
    EXPECT_EQ(valuesOf(db, "SELECT tenant_id || ':' || channel || '=' || units FROM local_notification_usage_tally "
                           "ORDER BY tenant_id, channel"),
              (std::vector<std::string>{"t1:email=1", "t1:sms=5", "t2:sms=7"}));
    // Kept from then on: a queued notice sent at last.
    db.execute("UPDATE local_notification_deliveries SET status = 'sent' WHERE id = 'f'");
    EXPECT_EQ(textOf(db, "SELECT units FROM local_notification_usage_tally WHERE tenant_id = 't1' AND channel = 'sms'"),
              "16");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::migrations
