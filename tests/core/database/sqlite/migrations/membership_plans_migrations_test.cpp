#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "schema_probe.h"

namespace shelvora::migrations {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing::schema_probe;
using sqlite::Connection;

constexpr const char* kMembershipPlans = "2026_05_09_000001_membership_plans";
constexpr const char* kObsoleteRulesCleanup = "2026_05_09_000002_membership_plan_obsolete_rules_cleanup";
constexpr const char* kMembershipPeriods = "2026_05_19_000001_member_membership_periods";
constexpr const char* kPendingRegistrations = "2026_05_24_000007_pending_registration_permissions";

TEST(MembershipPlansMigrations, AreRegisteredWithTheirDescriptions) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {kMembershipPlans, "Add membership plan policy tables"},
        {kObsoleteRulesCleanup, "Remove retired membership plan rule rows"},
        {kMembershipPeriods, "Add member membership expiry fields and renewal history periods"},
        {kPendingRegistrations, "Rename pending member permission keys"},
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

TEST(MembershipPlansMigrations, NewDatabaseKeepsBaselinePlanTablesAndGainsThePeriodsIndex) {
    auto db = baseline();
    const auto baselineSchema = schemaText(db);
    runMigration(db, kMembershipPlans);
    runMigration(db, kObsoleteRulesCleanup);
    EXPECT_EQ(schemaText(db), baselineSchema);

    runMigrationsBetween(db, kMembershipPlans, kPendingRegistrations);
    EXPECT_EQ(db.columnNames("member_membership_periods"),
              (std::vector<std::string>{"id", "tenant_id", "member_id", "membership_plan_id", "start_date",
                                        "expiry_date", "duration_days", "auto_renewal", "status", "source",
                                        "renewed_from_period_id", "created_by", "fee_snapshot_json", "notes",
                                        "created_at", "updated_at"}));
    EXPECT_EQ(valuesOf(db, "SELECT name FROM pragma_index_info('idx_member_membership_periods_member_status') "
                           "ORDER BY seqno"),
              (std::vector<std::string>{"tenant_id", "member_id", "status"}));

    db.execute(
        "INSERT INTO member_membership_periods (id, tenant_id, member_id, membership_plan_id, start_date) "
        "VALUES ('p', 't', 'm', 'plan', '2026-05-19')");
    const auto period =
        *db.queryOne("SELECT duration_days, auto_renewal, status, source FROM member_membership_periods");
    EXPECT_EQ(period["duration_days"], 0);
    EXPECT_EQ(period["auto_renewal"], 0);
    EXPECT_EQ(period["status"], "active");
    EXPECT_EQ(period["source"], "created");
}

TEST(MembershipPlansMigrations, PlanTablesOfAnOlderBuildGainTheirMissingColumns) {
    auto db = Connection::openInMemory();
    db.execute(
        "CREATE TABLE membership_plans (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, name TEXT NOT NULL, "
        "code TEXT NOT NULL, membership_type TEXT DEFAULT 'free', status TEXT DEFAULT 'active');"
        "CREATE TABLE membership_rules (id TEXT PRIMARY KEY, membership_rule_group_id TEXT NOT NULL, "
        "rule_key TEXT NOT NULL, value_json TEXT);"
        "INSERT INTO membership_plans (id, tenant_id, name, code) VALUES ('p1', 't', 'Gold', 'GOLD');"
        "INSERT INTO membership_rules VALUES ('r1', 'g1', 'max_items', '5')");

    runMigration(db, kMembershipPlans);
    runMigration(db, kMembershipPlans);

    EXPECT_EQ(db.columnNames("membership_plans"),
              (std::vector<std::string>{"id", "tenant_id", "name", "code", "membership_type", "status",
                                        "description", "tags", "setup_mode", "template_key", "display_order",
                                        "created_at", "updated_at"}));
    const auto plan = *db.queryOne("SELECT * FROM membership_plans WHERE id = 'p1'");
    EXPECT_EQ(plan["name"], "Gold");
    EXPECT_EQ(plan["setup_mode"], "quick");
    EXPECT_TRUE(plan["template_key"].is_null());
    EXPECT_EQ(plan["display_order"], 0);
    const auto rule = *db.queryOne("SELECT * FROM membership_rules WHERE id = 'r1'");
    EXPECT_EQ(rule["value_json"], "5");
    EXPECT_EQ(rule["value_type"], "string");
    EXPECT_EQ(rule["enabled"], 1);
    EXPECT_EQ(rule["advanced_only"], 0);
    for (const char* table : {"membership_plan_libraries", "membership_rule_groups"}) {
        EXPECT_TRUE(db.tableExists(table)) << table;
    }
    for (const char* index : {"idx_membership_plans_tenant_name", "idx_membership_plans_tenant_code",
                              "idx_membership_plan_libraries_unique", "idx_membership_rule_groups_unique",
                              "idx_membership_rules_unique"}) {
        EXPECT_TRUE(db.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {index})) << index;
    }
}

TEST(MembershipPlansMigrations, PlanTablesWithCollidingNamesFailAndLeaveNothing) {
    auto db = Connection::openInMemory();
    db.execute(
        "CREATE TABLE membership_plans (id TEXT PRIMARY KEY, tenant_id TEXT, name TEXT, code TEXT);"
        "INSERT INTO membership_plans VALUES ('p1', 't', 'Gold', 'G1'), ('p2', 't', 'Gold', 'G2')");
    EXPECT_THROW(runMigration(db, kMembershipPlans), sqlite::SqliteError);
    EXPECT_EQ(db.columnNames("membership_plans"), (std::vector<std::string>{"id", "tenant_id", "name", "code"}));
    EXPECT_FALSE(db.tableExists("membership_rules"));
}

TEST(MembershipPlansMigrations, CleanupRemovesRetiredRulesTheNotificationsGroupAndEmptiedGroups) {
    auto db = baseline();
    db.execute(R"(
        INSERT INTO membership_plans (id, tenant_id, name, code) VALUES ('plan-a', 't', 'A', 'A'), ('plan-b', 't', 'B', 'B');
        INSERT INTO membership_rule_groups (id, membership_plan_id, group_key) VALUES
            ('g-loans', 'plan-a', 'loans'),
            ('g-retired', 'plan-a', 'extras'),
            ('g-empty', 'plan-b', 'fines'),
            ('g-notify', 'plan-b', 'notifications'),
            ('g-case', 'plan-b', 'Notifications');
        INSERT INTO membership_rules (id, membership_rule_group_id, rule_key) VALUES
            ('r-keep', 'g-loans', 'max_items'),
            ('r-type', 'g-loans', 'membership_type'),
            ('r-expiry', 'g-retired', 'auto_expiry'),
            ('r-discount', 'g-retired', 'discount_percentage'),
            ('r-hold', 'g-retired', 'hold_queue_access'),
            ('r-priority', 'g-retired', 'priority_reservation'),
            ('r-branch', 'g-retired', 'inter_branch_borrowing'),
            ('r-approval', 'g-retired', 'issue_approval_required'),
            ('r-notify', 'g-notify', 'due_reminder'),
            ('r-case', 'g-case', 'Auto_Expiry');
    )");

    runMigration(db, kObsoleteRulesCleanup);

    EXPECT_EQ(valuesOf(db, "SELECT id FROM membership_rule_groups ORDER BY id"),
              (std::vector<std::string>{"g-case", "g-loans"}));
    // The notifications group's rule stays behind; letter case is compared exactly.
    EXPECT_EQ(valuesOf(db, "SELECT id FROM membership_rules ORDER BY id"),
              (std::vector<std::string>{"r-case", "r-keep", "r-notify"}));

    const auto state = [&db] {
        return schemaText(db) + sqlite::Row(db.query("SELECT * FROM membership_rules ORDER BY id")).dump() +
               sqlite::Row(db.query("SELECT * FROM membership_rule_groups ORDER BY id")).dump();
    };
    const auto after = state();
    runMigration(db, kObsoleteRulesCleanup);
    EXPECT_EQ(state(), after);
}

TEST(MembershipPlansMigrations, CleanupPassesOverMissingTables) {
    auto db = Connection::openInMemory();
    EXPECT_NO_THROW(runMigration(db, kObsoleteRulesCleanup));

    // Groups without any rules table: only the notifications group goes.
    db.execute(
        "CREATE TABLE membership_rule_groups (id TEXT PRIMARY KEY, group_key TEXT);"
        "INSERT INTO membership_rule_groups VALUES ('g1', 'loans'), ('g2', 'notifications')");
    runMigration(db, kObsoleteRulesCleanup);
    EXPECT_EQ(valuesOf(db, "SELECT id FROM membership_rule_groups"), (std::vector<std::string>{"g1"}));
}

TEST(MembershipPlansMigrations, PeriodsStepAddsOnlyTheMissingMemberColumns) {
    auto db = baseline();
    db.execute(
        "CREATE TABLE members (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, full_name TEXT NOT NULL, "
        "membership_start_date TEXT);"
        "INSERT INTO members VALUES ('m1', 't', 'Ada', '2026-01-01')");
    // A periods table that an earlier step made already, with a row in it.
    db.execute(
        "CREATE TABLE member_membership_periods (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, "
        "member_id TEXT NOT NULL, membership_plan_id TEXT NOT NULL, start_date TEXT NOT NULL, status TEXT);"
        "INSERT INTO member_membership_periods VALUES ('p1', 't', 'm1', 'plan', '2026-01-01', 'active')");

    runMigration(db, kMembershipPeriods);
    runMigration(db, kMembershipPeriods);

    EXPECT_EQ(db.columnNames("members"),
              (std::vector<std::string>{"id", "tenant_id", "full_name", "membership_start_date",
                                        "membership_expiry_date", "membership_auto_renewal"}));
    const auto member = *db.queryOne("SELECT * FROM members");
    EXPECT_EQ(member["membership_start_date"], "2026-01-01");
    EXPECT_TRUE(member["membership_expiry_date"].is_null());
    EXPECT_EQ(member["membership_auto_renewal"], 0);
    EXPECT_EQ(maybeText(db, "SELECT id FROM member_membership_periods"), "p1");
    EXPECT_EQ(valuesOf(db, "SELECT name FROM pragma_index_info('idx_member_membership_periods_member_status') "
                           "ORDER BY seqno"),
              (std::vector<std::string>{"tenant_id", "member_id", "status"}));

    // Without a members table the column guards pass and the periods table is still made.
    auto bare = baseline();
    EXPECT_NO_THROW(runMigration(bare, kMembershipPeriods));
    EXPECT_FALSE(bare.tableExists("members"));
    EXPECT_TRUE(bare.tableExists("member_membership_periods"));
}

TEST(MembershipPlansMigrations, PendingMemberKeysAreRenamedAndEveryRoleIsStoredSorted) {
    struct Case {
        std::optional<std::string> stored;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {R"(["pending_members.view","pending_registrations.view"])", R"(["pending_registrations.view"])"},
        {R"(["pending_members.settings","members.view","menu.pending_members.view","pending_members.reject",)"
         R"("pending_members.approve","pending_members.view"])",
         R"(["members.view","menu.pending_registrations.view","pending_registrations.approve",)"
         R"("pending_registrations.reject","pending_registrations.settings","pending_registrations.view"])"},
        {R"(["z.view","a.view"])", R"(["a.view","z.view"])"},
        {R"(["Pending_Members.View"])", R"(["Pending_Members.View"])"},
        {std::nullopt, "[]"},
        {"", "[]"},
        {"  ", "[]"},
        {R"({"pending_members.view":true})", "[]"},
        // Unreadable text counts as no keys rather than stopping the start-up.
        {"pending_members.view", "[]"},
    };
    auto db = baseline();
    for (size_t i = 0; i < cases.size(); ++i) insertNumberedRole(db, i, "t" + std::to_string(i % 2), cases[i].stored);
    runMigration(db, kPendingRegistrations);
    runMigration(db, kPendingRegistrations);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(permissionsOf(db, roleId(i)), cases[i].expected) << "case " << i;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::migrations
