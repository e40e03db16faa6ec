#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// The member tallies' triggers on a store without statistics, at two sizes of the organization.
class DashboardTalliesTest : public testing::ItemCreationStoreTest {
protected:
    DashboardTalliesTest() {
        inTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
        exec("DROP TABLE IF EXISTS sqlite_stat1");
    }

    // Members m-<from>..m-<to>, each linked to L1, written as one set.
    void addMembers(int from, int to) {
        inTransaction([&](sqlite::Connection& db) {
            const std::string numbers =
                "WITH RECURSIVE n(i) AS (SELECT ?1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2) ";
            db.execute(numbers +
                           "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, "
                           "status, membership_expiry_date, created_at) SELECT 'm-' || i, ?3, 'u-' || i, 'type', "
                           "'plan', 'Member ' || i, 'active', '2027-01-01', '2026-01-01T10:00:00Z' FROM n",
                       {from, to, kTenant});
            db.execute(numbers +
                           "INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'ml-' || i, ?3, "
                           "'m-' || i, 'L1' FROM n",
                       {from, to, kTenant});
        });
    }

    // The pages the work asks of the engine's cache (read from the file or found there).
    long long pagesOf(const std::function<void(sqlite::Connection&)>& work) {
        long long pages = 0;
        inTransaction([&](sqlite::Connection& db) {
            testing::cachePagesAsked(db, true);
            work(db);
            pages = testing::cachePagesAsked(db, true);
        });
        return pages;
    }

    struct MemberWrites {
        long long insert = 0;
        long long statusChange = 0;
    };
    MemberWrites memberWrites(const std::string& id) {
        MemberWrites pages;
        pages.insert = pagesOf([&](sqlite::Connection& db) {
            db.execute("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, "
                       "status, created_at) VALUES (?1, ?2, 'u-' || ?1, 'type', 'plan', 'New', 'active', "
                       "'2026-02-01T10:00:00Z')",
                       {id, kTenant});
            db.execute("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES ('ml-' || ?1, ?2, ?1, "
                       "'L1')",
                       {id, kTenant});
        });
        pages.statusChange = pagesOf([&](sqlite::Connection& db) {
            db.execute("UPDATE members SET status = 'suspended' WHERE id = ?", {id});
        });
        return pages;
    }

    long long tallied(const std::string& status) {
        return countWhere("SELECT COALESCE(SUM(members), 0) FROM dashboard_member_tally WHERE tenant_id = ? AND "
                          "library_id = 'L1' AND status_key = ?",
                          {kTenant, status});
    }
};

TEST_F(DashboardTalliesTest, AMemberWriteReadsAsManyPagesInALargeOrganizationAsInASmallOne) {
    addMembers(1, 500);
    const MemberWrites small = memberWrites("new-small");
    addMembers(501, 50'000);
    const MemberWrites large = memberWrites("new-large");
    // A hundred times the members deepens each index written by a level (about 40 pages become 60);
    // reading the organization's links would cost hundreds of pages more.
    EXPECT_LE(large.insert, 2 * small.insert) << "small " << small.insert;
    EXPECT_LE(large.statusChange, 2 * small.statusChange) << "small " << small.statusChange;
    EXPECT_EQ(tallied("active"), 50'000);
    EXPECT_EQ(tallied("suspended"), 2);
}

TEST_F(DashboardTalliesTest, ARecountByRangesAddsUpToTheTriggersCounts) {
    addMembers(1, 300);
    exec("UPDATE members SET status = 'expired' WHERE rowid % 3 = 0");
    const auto before = rows("SELECT * FROM dashboard_member_tally ORDER BY 1, 2, 3, 4, 5, 6");
    exec("DELETE FROM dashboard_member_tally");
    exec("DELETE FROM dashboard_member_hour_tally");
    // Three ranges and the rows past the last rowid: each link counted once.
    inTransaction([](sqlite::Connection& db) {
        for (const auto& range : std::vector<sqlite::RowidRange>{{1, 100}, {101, 250}, {251, 1'000'000}}) {
            dashboard::addDashboardTallyCounts(db, dashboard::DashboardTallyGroup::members, range);
        }
    });
    EXPECT_EQ(rows("SELECT * FROM dashboard_member_tally ORDER BY 1, 2, 3, 4, 5, 6"), before);
    EXPECT_EQ(countWhere("SELECT SUM(members) FROM dashboard_member_hour_tally"), 300);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
