#include <gtest/gtest.h>

#include "core/database/sqlite/modules/migration_remap/remap_store_fixture.h"

namespace shelvora::testing {
namespace {

class RemapAccessTest : public RemapStoreTest {
protected:
    RemapAccessTest() {
        addLegacyRun();
        addCopy("c1", "h1");
        addMapping("itemDetails", "1", "copies", "c1");
    }
};

TEST_F(RemapAccessTest, AnUnknownActionIsInvalidOnlyForSomeoneWhoMayRemap) {
    EXPECT_EQ(codeOf("rename", scope()), "remap_invalid_request");
    exec("UPDATE users SET role = 'librarian', is_system_admin = 0 WHERE uuid = ?", {kActor});
    EXPECT_EQ(codeOf("rename", scope()), "remap_forbidden");
}

TEST_F(RemapAccessTest, RefusesWhoeverIsNotTheSignedInAdministratorOfThatLibrary) {
    exec("INSERT INTO users (uuid, name, role, is_system_admin) VALUES ('other-uuid', 'Other', 'admin', 1)");
    struct Case {
        std::string name;
        Json payload;
    };
    const std::vector<Case> cases = {
        {"library of another organization", with(scope(), {{"library_id", "X9"}})},
        {"unknown library", with(scope(), {{"library_id", "nowhere"}})},
        {"another actor than the session's", with(scope(), {{"actor_id", "other-uuid"}})},
    };
    for (const auto& c : cases) EXPECT_EQ(codeOf("eligibility", c.payload), "remap_forbidden") << c.name;

    exec("UPDATE users SET role = 'librarian', is_system_admin = 0 WHERE uuid = ?", {kActor});
    EXPECT_EQ(codeOf("eligibility", scope()), "remap_forbidden");
    for (const char* owner : {"Owner", "OWNER", "owner"}) {
        exec("UPDATE users SET role = ? WHERE uuid = ?", {owner, kActor});
        EXPECT_EQ(codeOf("eligibility", scope()), "(none)") << owner;
    }
    // The users row alone proves nothing: the column's default marks every row a system administrator,
    // so a session without full access or without anyone signed in is refused.
    exec("UPDATE users SET role = 'member', is_system_admin = 1 WHERE uuid = ?", {kActor});
    signInStaff({"members.view"}, {"L1"}, kActor);
    EXPECT_EQ(codeOf("eligibility", scope()), "remap_forbidden");
    store().setCurrentActorContext(true, {});
    EXPECT_EQ(codeOf("eligibility", scope()), "remap_forbidden");
}

TEST_F(RemapAccessTest, AnActorNamedByTheUsersNumberIsThatUserAndNoOther) {
    const std::string number =
        std::to_string(countWhere("SELECT id FROM users WHERE uuid = ?", {std::string(kActor)}));
    struct Case {
        std::string actor;
        std::string code;
    };
    const std::vector<Case> cases = {{number, "(none)"}, {"0" + number, "remap_forbidden"},
                                     {number + ".0", "remap_forbidden"}};
    for (const auto& c : cases) {
        store().setCurrentActorContext(true, {}, c.actor, std::nullopt, std::string(kOrg));
        EXPECT_EQ(codeOf("eligibility", with(scope(), {{"actor_id", c.actor}})), c.code) << c.actor;
    }
}

TEST_F(RemapAccessTest, MalformedScopeTextsAreInvalidRequests) {
    for (const Json& tenant : {Json(std::string(251, 't')), Json(std::string("org\0x", 5)), Json(""), Json()}) {
        EXPECT_EQ(codeOf("eligibility", with(scope(), {{"tenant_id", tenant}})), "remap_invalid_request") << tenant.dump();
    }
    // Checked before the action name is looked at.
    EXPECT_EQ(codeOf("rename", with(scope(), {{"actor_id", nullptr}})), "remap_invalid_request");
}

TEST_F(RemapAccessTest, EligibilityNeedsAProvenCompletedMigration) {
    const Json eligible = act("eligibility");
    EXPECT_EQ(eligible["eligible"], true);
    EXPECT_EQ(eligible["reason"], nullptr);
    EXPECT_EQ(eligible["collection_field_recovery"], true);
    ASSERT_EQ(eligible["legacy_runs"].size(), 1u);
    EXPECT_EQ(eligible["legacy_runs"][0]["id"], kRun);
    EXPECT_EQ(eligible["field_allowlist"]["library_catalogs"].size(), 24u);

    struct Case {
        std::string name;
        std::string setup;
    };
    const std::vector<Case> cases = {
        {"a failed transfer", "UPDATE legacy_migration_runs SET transfer_job_id = 'job-1'"},
        {"a transfer of another organization",
         "UPDATE data_migration_runs SET status = 'completed', tenant_id = 'org-2'; "
         "UPDATE legacy_migration_runs SET transfer_job_id = 'job-1'"},
        {"mappings without targets", "UPDATE legacy_migration_mappings SET target_id = NULL"},
        {"a run still running", "UPDATE legacy_migration_runs SET status = 'running'"},
    };
    exec("INSERT INTO data_migration_runs (id, tenant_id, direction, protocol_version, source_instance_id, status, "
         "categories_json, created_at, updated_at) VALUES ('job-1', 'org-1', 'up', '1', 'i', 'failed', '[]', 'x', 'x')");
    struct Undo {};
    for (const auto& c : cases) {
        try {
            store().executeTransaction([&](sqlite::Connection& db) {
                db.execute(c.setup);
                const Json answer = remap().migrationRemap("eligibility", scope());
                EXPECT_EQ(answer["eligible"], false) << c.name;
                EXPECT_EQ(answer["reason"], "remap_no_completed_migration") << c.name;
                EXPECT_TRUE(answer["legacy_runs"].empty()) << c.name;
                throw Undo{};
            });
        } catch (const Undo&) {
        }
    }
    EXPECT_EQ(act("eligibility")["eligible"], true);
}

TEST_F(RemapAccessTest, ACompletedTransferKeepsTheMigrationProven) {
    exec("INSERT INTO data_migration_runs (id, tenant_id, direction, protocol_version, source_instance_id, status, "
         "categories_json, created_at, updated_at) VALUES ('job-1', 'org-1', 'up', '1', 'i', 'completed_with_warnings', "
         "'[]', 'x', 'x')");
    exec("UPDATE legacy_migration_runs SET transfer_job_id = 'job-1'");
    EXPECT_EQ(act("eligibility")["eligible"], true);
}

TEST_F(RemapAccessTest, ARunBelongsToTheStaffMemberWhoStartedIt) {
    const std::string runId = startRun();
    EXPECT_EQ(act("eligibility")["runs"].size(), 1u);
    exec("INSERT INTO users (uuid, name, role, is_system_admin) VALUES ('other-uuid', 'Other', 'owner', 0)");
    store().setCurrentActorContext(true, {}, std::string("other-uuid"));
    const Json other = with(scope(), {{"actor_id", "other-uuid"}, {"run_id", runId}});
    EXPECT_EQ(codeOf("findings", other), "remap_not_found");
    EXPECT_EQ(codeOf("cancel", other), "remap_not_found");
    EXPECT_TRUE(remap().migrationRemap("eligibility", other)["runs"].empty());
}

TEST_F(RemapAccessTest, ARunWhoseMigrationIsNoLongerProvenIsRefused) {
    const std::string runId = startRun();
    exec("UPDATE legacy_migration_runs SET status = 'failed'");
    EXPECT_EQ(codeOf("findings", {{"run_id", runId}}, true), "remap_unproven_migration");
}

TEST_F(RemapAccessTest, CancelStopsAnyRunAndAnalysisThenRefuses) {
    const std::string runId = startRun();
    stageAll(runId, Json::array({copyRecord("1", {{"shelf_location", "A-1"}})}));
    act("analyze", {{"run_id", runId}});
    exec("UPDATE migration_remap_runs SET status = 'completed'");
    const auto before = store().changeCounter();
    const Json cancelled = act("cancel", {{"run_id", runId}});
    EXPECT_EQ(cancelled["run"]["status"], "cancelled");
    EXPECT_GT(store().changeCounter(), before);
    EXPECT_EQ(cancelled["run"]["summary"]["baseline_unknown"], 1);
    EXPECT_EQ(codeOf("analyze", {{"run_id", runId}}, true), "remap_invalid_stage");
    // Findings still answer, and the staged records and proposals stay.
    EXPECT_EQ(act("findings", {{"run_id", runId}})["total"], 1);
    EXPECT_EQ(count("migration_remap_sources"), 1);
}

}  // namespace
}  // namespace shelvora::testing
