#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/services/caller_failure_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

class MemberBatchDeleteTest : public MemberStoreTest {
protected:
    // Members inserted directly (with their library link and full-text row), oldest first.
    std::vector<std::string> seed(int count, const std::string& library = "lib-1") {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) {
            char id[32];
            std::snprintf(id, sizeof id, "bd-%s-%03d", library.c_str(), i);
            char created[40];
            std::snprintf(created, sizeof created, "2026-01-01T00:%02d:%02d.000Z", i / 60, i % 60);
            exec("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, email, "
                 "status, search_index, created_at, updated_at) VALUES (?, 'org-1', '', 'type-stu', 'plan-1', ?, ?, "
                 "'active', ?, ?, ?)",
                 {std::string(id), "Batch " + std::to_string(i), std::string(id) + "@example.org",
                  "batch " + std::to_string(i) + (i % 2 ? " odd" : " even"), std::string(created), std::string(created)});
            exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES (?, 'org-1', ?, ?)",
                 {std::string("ml-") + id, std::string(id), library});
            ids.push_back(id);
        }
        members().forgetPreparedMemberSearch();
        exec("DELETE FROM member_search_fts");
        exec("DELETE FROM member_search_fts_keys");
        return ids;
    }

    Json batch(members::MemberBatchDeleteRequest request) {
        request.onProgress = [this](long long processed, long long deleted, long long failed, long long skipped) {
            progress.push_back({processed, deleted, failed, skipped});
        };
        return members().deleteMemberRowsBatch(std::nullopt, request);
    }

    std::vector<std::vector<long long>> progress;
};

TEST_F(MemberBatchDeleteTest, AFailingThirdChunkLeavesEveryMemberInPlace) {
    const auto ids = seed(60);
    const std::string before = snapshot({"members", "member_libraries", "audit_logs"});
    exec("CREATE TRIGGER member_delete_fails BEFORE DELETE ON members WHEN OLD.id = 'bd-lib-1-055' "
         "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    members::MemberBatchDeleteRequest request;
    request.memberIds = ids;
    request.chunkSize = 10;  // clamped to 25: chunks of 25, 25 and 10
    const Json answer = batch(request);

    EXPECT_EQ(snapshot({"members", "member_libraries", "audit_logs"}), before);
    EXPECT_EQ(progress, (std::vector<std::vector<long long>>{{25, 25, 0, 0}, {50, 50, 0, 0}, {60, 0, 60, 0}}));
    EXPECT_EQ(answer["summary"], Json({{"total", 60}, {"success", 0}, {"failed", 60}, {"skipped", 0}}));
    ASSERT_EQ(answer["results"].size(), 60u);
    EXPECT_EQ(answer["results"][0]["status"], "failed");
    // The engine's words go to the support log; the member's row carries the plain sentence.
    EXPECT_EQ(answer["results"][0]["message"], kUnexpectedFailureText);
}

TEST_F(MemberBatchDeleteTest, SelectedIdsAreFilteredByExclusionOrganizationAndLibraryAccess) {
    const auto mine = seed(3, "lib-2");
    const auto theirs = seed(2, "lib-1");
    exec("UPDATE members SET tenant_id = 'org-2' WHERE id = ?", {theirs[1]});
    signInRestricted({"members.batch_delete"}, {"lib-2"});

    members::MemberBatchDeleteRequest request;
    request.memberIds = {mine[0], " " + mine[1] + " ", mine[2], theirs[0], theirs[1], "", "missing"};
    request.excludeMemberIds = {mine[2]};
    const Json answer = batch(request);

    EXPECT_EQ(answer["operation"], "batch_delete");
    EXPECT_EQ(answer["message"], "Member batch operation completed.");
    EXPECT_EQ(answer["total"], 2);
    EXPECT_EQ(answer["success"], 2);
    EXPECT_EQ(answer["members"], Json::array());
    EXPECT_EQ(answer["results"][0]["old_values"]["full_name"], "Batch 0");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM members WHERE id IN (?, ?, ?, ?)", {mine[2], theirs[0], theirs[1], mine[0]}),
              3);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM audit_logs WHERE event = 'DELETE' AND user_id = 'staff-uuid'"), 2);
}

TEST_F(MemberBatchDeleteTest, FilteredDeleteTakesExactlyWhatTheListShowsAndSkipsOpenRecords) {
    const auto ids = seed(30);
    unpaidInvoiceFor(ids[1]);
    members::MemberBatchDeleteRequest request;
    request.sourceMode = "filtered";
    request.filters.search = "od";  // every odd member, through the full-text path where there is one
    request.excludeMemberIds = {ids[3]};
    members::MemberListFilters listed;
    listed.search = "od";
    EXPECT_EQ(members().countMemberRows(std::nullopt, listed), 15);

    const Json answer = batch(request);
    EXPECT_EQ(answer["total"], 14);
    EXPECT_EQ(answer["success"], 13);
    EXPECT_EQ(answer["skipped"], 1);
    EXPECT_EQ(answer["results"][0]["member_id"], ids[1]);
    EXPECT_EQ(answer["results"][0]["message"], "Members with open loans or unpaid invoices cannot be deleted.");
    EXPECT_EQ(members().countMemberRows(std::nullopt, listed), 2);
    EXPECT_EQ(members().countMemberRows(std::nullopt, {}), 17);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
