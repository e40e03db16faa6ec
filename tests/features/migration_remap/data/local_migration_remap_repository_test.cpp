#include <gtest/gtest.h>

#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/modules/migration_remap/remap_store_fixture.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/utils/background_executor.h"
#include "features/circulation_manager/domain/desk_lookup_rules.h"
#include "features/circulation_manager/domain/desk_preferences.h"
#include "features/members/domain/member_list_query.h"
#include "features/migration_remap/application/migration_remap_coordinator.h"
#include "features/migration_remap/data/local_migration_remap_repository.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class LocalMigrationRemapRepositoryTest : public testing::RemapStoreTest {
protected:
    LocalMigrationRemapRepositoryTest() : repository(store(), kOrg, "L1", kActor) {
        addLegacyRun();
        addMapping("itemDetails", "1", "copies", "c1");
    }

    std::string codeOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const MigrationRemapException& error) {
            return error.code();
        }
        return "(none)";
    }

    testing::SupportLogRecording log;
    LocalMigrationRemapRepository repository;
};

TEST_F(LocalMigrationRemapRepositoryTest, TheRepositoryActsForItsOwnScopeAndDropsTheStorePrefix) {
    // A payload naming another organization and actor acts for the repository's own.
    const Json started = repository.start(
        {{"source_fingerprint", kFingerprint}, {"idempotency_key", "k-1"}, {"tenant_id", "org-2"}, {"actor_id", "x"}});
    const std::string runId = started["run"]["id"].get<std::string>();
    EXPECT_EQ(codeOf([&] { repository.findings(runId, "collection", 1, 25); }), "(none)");
    EXPECT_EQ(codeOf([&] { LocalMigrationRemapRepository(store(), kOrg, "L1", "someone-else").findings(runId, "collection", 1, 25); }),
              "forbidden");

    // Quiet reads log only their failures; every other action logs start and end.
    const std::string before = log.text();
    EXPECT_EQ(codeOf([&] { repository.findings("no-such-run", "collection", 1, 25); }), "not_found");
    EXPECT_EQ(codeOf([&] { repository.apply("no-such-run", "pv", "1", "rq"); }), "not_found");
    repository.eligibility();
    const std::string lines = log.text().substr(before.size());
    EXPECT_EQ(occurrences(lines, "MigrationRemap: ERROR findingsFailed"), 1u);
    EXPECT_EQ(occurrences(lines, "findingsStart"), 0u);
    EXPECT_EQ(occurrences(lines, "MigrationRemap: ACTION applyStart"), 1u);
    EXPECT_EQ(occurrences(lines, "MigrationRemap: ERROR applyFailed"), 1u);
    EXPECT_EQ(occurrences(lines, "eligibility"), 0u);
}

// The local repository, keeping every findings request it passes on.
class RecordingRemapRepository final : public MigrationRemapRepository {
public:
    explicit RecordingRemapRepository(MigrationRemapRepository& inner) : _inner(inner) {}
    Json execute(const std::string& action, const Json& payload) override {
        if (action == "findings") findingsRequests.push_back(payload);
        return _inner.execute(action, payload);
    }
    std::vector<Json> findingsRequests;

private:
    MigrationRemapRepository& _inner;
};

TEST_F(LocalMigrationRemapRepositoryTest, TheScreensNextAndPreviousPagesAreReadOnFromTheShownPage) {
    const std::string runId =
        repository.start({{"source_fingerprint", kFingerprint}, {"idempotency_key", "k-1"}})["run"]["id"].get<std::string>();
    exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 59) "
         "INSERT INTO migration_remap_proposals (id, run_id, source_table, source_key, target_table, target_id, field, "
         "current_json, proposed_json, status, risk, selectable, reason, created_at, updated_at) "
         "SELECT printf('p%02d', 59 - i), ?, 'itemDetails', CAST(i / 2 AS TEXT), 'copies', 't' || i, 'field_' || (i % 2), "
         "'{}', '{}', 'baseline_unknown', 'review', 1, 'r', 'x', 'x' FROM n",
         {runId});
    exec("UPDATE migration_remap_runs SET status = 'ready' WHERE id = ?", {runId});
    const auto ids = [](const std::vector<Json>& items) {
        std::vector<std::string> list;
        for (const auto& item : items) list.push_back(item["id"].get<std::string>());
        return list;
    };
    const auto numbered = [&](long long page) {
        const Json answer = repository.findings(runId, "collection", page, 10);
        return ids(std::vector<Json>(answer["items"].begin(), answer["items"].end()));
    };
    auto recording = std::make_shared<RecordingRemapRepository>(repository);
    MigrationRemapCoordinator coordinator(recording, nullptr);
    coordinator.selectRun({{"id", runId}, {"status", "ready"}});
    coordinator.findings(std::nullopt, std::nullopt, 10);
    ASSERT_EQ(coordinator.state().total, 60);

    // Next, next, previous, a jump, next: the neighbours go by the shown page's first or last
    // finding, a jump by its number, and every page shows what its number holds.
    const struct {
        long long page;
        const char* keyset;
    } steps[] = {{2, "after"}, {3, "after"}, {2, "before"}, {5, "(none)"}, {6, "after"}, {6, "(none)"}, {1, "(none)"}};
    for (const auto& step : steps) {
        const auto shown = coordinator.state().items;
        coordinator.findings(std::nullopt, step.page);
        const Json request = recording->findingsRequests.back();
        const std::string sent = request.contains("after") ? "after" : request.contains("before") ? "before" : "(none)";
        EXPECT_EQ(sent, step.keyset) << step.page;
        if (sent != "(none)") {
            const Json& edge = sent == "after" ? shown.back() : shown.front();
            EXPECT_EQ(request[sent]["id"], edge["id"]) << step.page;
        }
        EXPECT_EQ(coordinator.state().page, step.page);
        EXPECT_EQ(ids(coordinator.state().items), numbered(step.page)) << step.page;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

namespace shelvora::testing {
namespace {

// A migrated member whose phone the legacy database holds differently: the remap corrects it,
// and the desk and the members page then find the member by the corrected number only.
class RemapMemberCorrectionLocalFlowTest : public RemapStoreTest {
protected:
    RemapMemberCorrectionLocalFlowTest() : repository(store(), kOrg, "L1", kActor) {
        addLegacyRun();
        exec("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('type-1', ?, 'Student', 'STUDENT')", {kOrg});
        addMember("m1", {.name = "Amina Khatun", .card = "AB-1"});
        exec("INSERT INTO users (uuid, name, phone, phone_identity) VALUES ('user-m1', 'Amina Khatun', '01700-999999', "
             "'01700999999')");
        exec("UPDATE members SET phone = '01700-999999', phone_identity = '01700999999', user_id = (SELECT CAST(id AS TEXT) "
             "FROM users WHERE uuid = 'user-m1') WHERE id = 'm1'");
        // The search text the migration left, as the member store writes it.
        store().withConnection([](sqlite::Connection& db) {
            const auto row = *db.queryOne("SELECT * FROM members WHERE id = 'm1'");
            const auto type = *db.queryOne("SELECT * FROM member_types WHERE id = 'type-1'");
            const std::string text = members::buildMemberSearchIndex(row, Json::object(), type, Json::array());
            db.execute("UPDATE members SET search_index = ? WHERE id = 'm1'", {text});
            members::syncMemberSearchFts(db, text, "m1", kOrg);
        });
        addMapping("borrowerDetails", "1", "members", "m1");
    }

    // Analyses the legacy record, approves its one correction and applies it.
    void correctPhone(const std::string& phone) {
        const Json started = repository.start({{"source_fingerprint", kFingerprint}, {"idempotency_key", "k-1"}});
        const std::string runId = started["run"]["id"].get<std::string>();
        repository.stage({{"run_id", runId},
                          {"sequence", 0},
                          {"final_batch", true},
                          {"records", Json::array({{{"source_table", "borrowerDetails"}, {"source_key", "1"},
                                                    {"target_table", "members"}, {"source_values", {{"phone", phone}}}}})}});
        for (int call = 0; call < 10; ++call) {
            if (repository.execute("analyze", {{"run_id", runId}})["run"]["status"] == "ready") break;
        }
        std::vector<std::string> ids;
        const Json page = repository.findings(runId, "member", 1, 100);
        for (const auto& item : page["items"]) {
            if (item["selectable"] == true) ids.push_back(item["id"].get<std::string>());
        }
        ASSERT_EQ(ids.size(), 1u);
        const Json preview = repository.preview(runId, ids);
        const Json applied = repository.execute("apply", {{"run_id", runId},
                                                          {"preview_id", preview["preview_id"]},
                                                          {"confirmation", preview["confirmation_code"]},
                                                          {"request_id", "req-1"}});
        ASSERT_EQ(applied["applied"], 1);
    }

    // The members the circulation desk keeps for a typed query, as its lookup box does.
    std::vector<std::string> deskFinds(const std::string& query) {
        const DeskPreferences preferences;
        const auto rows = desk.lookupMembers(kOrg, query, "L1", 10);
        std::vector<std::string> ids;
        for (const auto& row : desk_lookup::keepMembers(rows, preferences.mode(), preferences, query)) {
            ids.push_back(row.value("memberId", row.value("id", Json())).get<std::string>());
        }
        return ids;
    }

    // The members the members page lists for a search in the given field.
    std::vector<std::string> membersPageFinds(const std::string& text, const std::string& field) {
        MemberListQueryState state;
        state.applySearch(text, field, "contains");
        std::vector<std::string> ids;
        const MemberListResult page = members.getMembers(kOrg, state.listQuery({}, std::string("L1"), false));
        for (const auto& found : page.members) {
            ids.push_back(found.id);
        }
        return ids;
    }

    LocalMigrationRemapRepository repository;
    std::shared_ptr<ManualBackgroundExecutor> executor = std::make_shared<ManualBackgroundExecutor>();
    std::shared_ptr<SqliteNotificationManagementService> notifications =
        std::make_shared<SqliteNotificationManagementService>(store(), NotificationSenderSettings{});
    SqliteCirculationService desk{store(), notifications, executor, nullptr};
    SqliteMemberService members{store(), notifications, executor};
};

TEST_F(RemapMemberCorrectionLocalFlowTest, TheDeskAndTheMembersPageFindTheMemberByTheCorrectedPhoneOnly) {
    const std::vector<std::string> amina = {"m1"};
    const std::vector<std::string> nobody;
    ASSERT_EQ(deskFinds("01700-999999"), amina);
    ASSERT_EQ(membersPageFinds("01700-999999", "phone"), amina);

    correctPhone("01711-000111");

    // The desk looks a phone up as it is written; the members page also by its digits.
    const struct {
        const char* query;
        std::vector<std::string> desk;
        std::vector<std::string> membersPage;
    } cases[] = {
        {"01711-000111", amina, amina},
        {"01711000111", nobody, amina},
        {"01700-999999", nobody, nobody},
        {"01700999999", nobody, nobody},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(deskFinds(test.query), test.desk) << "desk: " << test.query;
        EXPECT_EQ(membersPageFinds(test.query, "phone"), test.membersPage) << "phone field: " << test.query;
        EXPECT_EQ(membersPageFinds(test.query, "all"), test.membersPage) << "every field: " << test.query;
    }
    // The member's login moved with the number, so a new member cannot take it.
    const auto login = store().withConnection(
        [](sqlite::Connection& db) { return *db.queryOne("SELECT phone_identity FROM users WHERE uuid = 'user-m1'"); });
    EXPECT_EQ(login.at("phone_identity"), "01711000111");
}

}  // namespace
}  // namespace shelvora::testing
