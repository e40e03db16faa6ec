#include <gtest/gtest.h>

#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/members/member_list_query.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;
using members::MemberListFilters;

// Twelve members in lib-1, every other one also in lib-2, with plans, statuses and expiry dates
// spread over them.
class MemberTallyCountTest : public MemberStoreTest {
protected:
    MemberTallyCountTest() {
        store().executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
        for (int n = 0; n < 12; ++n) add(n);
    }
    std::string add(int n) {
        Json payload = memberPayload("Member " + std::to_string(n), "m" + std::to_string(n) + "@example.org",
                                     "T-" + std::to_string(n));
        payload["library_ids"] = n % 2 == 0 ? Json::array({"lib-1", "lib-2"}) : Json::array({"lib-1"});
        const std::string id = create(payload)["id"];
        static const char* kStatuses[] = {"active", "blocked", "inactive"};
        exec("UPDATE members SET membership_plan_id = ?, status = ?, membership_expiry_date = ? WHERE id = ?",
             {n % 3 == 0 ? "plan-2" : "plan-1", kStatuses[n % 3], n % 4 == 0 ? "2025-12-01" : "2026-06-01", id});
        ids.push_back(id);
        return id;
    }
    // Whether the count statement reads the tally, and its answer.
    std::pair<bool, long long> counted(const MemberListFilters& filters) {
        const bool tallied = store().withConnection([&](sqlite::Connection& db) {
            members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
            return members::memberCountStatement(scope, filters, false).text.find("dashboard_member_tally") !=
                   std::string::npos;
        });
        return {tallied, members().countMemberRows(std::nullopt, filters)};
    }
    // Each library × plan × status of the table: the count, and whether the tally gave it.
    std::vector<std::pair<bool, long long>> countAll() {
        std::vector<std::pair<bool, long long>> found;
        for (const std::string library : {"lib-1", "lib-2"}) {
            for (const std::string plan : {"", "plan-1", "plan-2"}) {
                for (const std::string status : {"", "active", "blocked", "inactive", "expired"}) {
                    MemberListFilters filters;
                    filters.libraryId = library;
                    filters.membershipPlanId = plan;
                    filters.status = status;
                    found.push_back(counted(filters));
                }
            }
        }
        return found;
    }
    // The counts from the tally, then recounted from the members with the tally set aside.
    void expectTallyEqualsRecount(const std::string& when, bool statusesExact = true) {
        const auto tallied = countAll();
        exec("DROP TRIGGER dashboard_tally_v2_members_delete");
        const auto recounted = countAll();
        store().executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
        ASSERT_EQ(tallied.size(), recounted.size());
        for (std::size_t n = 0; n < tallied.size(); ++n) {
            EXPECT_EQ(tallied[n].second, recounted[n].second) << when << " case " << n;
            EXPECT_FALSE(recounted[n].first);
            // Stored statuses in another case leave their status to the members.
            if (statusesExact || n % 5 == 0 || n % 5 == 4) EXPECT_TRUE(tallied[n].first) << when << " case " << n;
        }
    }

    std::vector<std::string> ids;
};

TEST_F(MemberTallyCountTest, OneLibrarysCountsComeFromTheTallyAndEqualARecount) {
    expectTallyEqualsRecount("as created");
    EXPECT_EQ(counted({.libraryId = "lib-1"}), std::make_pair(true, 12LL));
    EXPECT_EQ(counted({.libraryId = "lib-2"}), std::make_pair(true, 6LL));
    members().deleteMemberRow(ids[0]);
    members().deleteMemberRow(ids[5]);
    add(12);
    add(13);
    exec("DELETE FROM member_libraries WHERE member_id = ? AND library_id = 'lib-2'", {ids[2]});
    expectTallyEqualsRecount("after creates and deletes");
    EXPECT_EQ(counted({.libraryId = "lib-1"}).second, 12);
    // A member without a status, and one whose status is written in capitals: the tally keys both
    // as "active", so that status is counted from the members.
    exec("UPDATE members SET status = NULL WHERE id = ?", {ids[3]});
    exec("UPDATE members SET status = 'Blocked' WHERE id = ?", {ids[4]});
    expectTallyEqualsRecount("with statuses the tally folds", false);
    EXPECT_FALSE(counted({.libraryId = "lib-1", .status = "active"}).first);
    EXPECT_FALSE(counted({.libraryId = "lib-1", .status = "blocked"}).first);
    EXPECT_TRUE(counted({.libraryId = "lib-1", .status = "inactive"}).first);
    // What the tally does not hold: a member type, a search, several libraries.
    EXPECT_FALSE(counted({.libraryId = "lib-1", .memberTypeId = "type-stu"}).first);
    EXPECT_FALSE(counted({.libraryId = "lib-1", .search = "member"}).first);
    signInRestricted({"members.view"}, {"lib-1", "lib-2"});
    EXPECT_FALSE(counted({}).first);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
