#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/modules/dashboard/dashboard_figures.h"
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

    // The pages the work reads from the file, with the connection's cache emptied first.
    long long pagesReadOf(const std::function<void(sqlite::Connection&)>& work) {
        int read = 0, highest = 0;
        store().withConnection([&](sqlite::Connection& db) {
            sqlite3_db_release_memory(db.handle());
            sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_MISS, &read, &highest, 1);
            {
                sqlite::Transaction transaction(db);
                work(db);
                transaction.commit();
            }
            sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_MISS, &read, &highest, 0);
        });
        return read;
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

    // `holdings` holdings of two types with large rows, four copies each written one holding after
    // another; every tenth holding's last copy stands in another library, so it counts by the hour only.
    void addHoldingsOfFourCopies(int holdings, const std::string& copyMetadata = "{}") {
        inTransaction([&](sqlite::Connection& db) {
            const std::string numbers = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) ";
            db.execute(numbers + "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) SELECT "
                                 "'c-' || i, 'uc-' || i, 'Title ' || i, 'x', 'x' FROM n",
                       {holdings});
            db.execute(numbers + "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, "
                                 "tenant_catalog_id, catalog_id, material_type_key, local_metadata_json, created_at, "
                                 "updated_at) SELECT 'h-' || i, 'uh-' || i, ?2, 'L1', 't-' || i, 'c-' || i, CASE i % 2 "
                                 "WHEN 0 THEN 'book' ELSE 'map' END, '{\"note\":\"' || printf('%.1500c', 'x') || '\"}', 'x', 'x' FROM n",
                       {holdings, kTenant});
            db.execute(numbers + "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, status, "
                                 "copy_metadata_json, created_at, updated_at) SELECT 'k-' || i, 'uk-' || i, ?2, CASE WHEN "
                                 "i % 40 = 0 THEN 'L2' ELSE 'L1' END, 'h-' || ((i + 3) / 4), 'available', ?3, "
                                 "'2026-01-0' || (1 + i % 3) || 'T10:00:00Z', 'x' FROM n",
                       {4 * holdings, kTenant, copyMetadata});
        });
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


TEST_F(DashboardTalliesTest, ARecountOfCopiesReadsNoHoldingRow) {
    constexpr int kHoldings = 1'000;
    addHoldingsOfFourCopies(kHoldings);
    const std::string copyTally = "SELECT * FROM dashboard_copy_tally WHERE copies <> 0 ORDER BY 1, 2, 3";
    const std::string hourTally = "SELECT * FROM dashboard_copy_hour_tally WHERE copies <> 0 ORDER BY 1, 2, 3";
    const auto byType = rows(copyTally);
    const auto byHour = rows(hourTally);
    ASSERT_EQ(countWhere("SELECT SUM(copies) FROM dashboard_copy_tally"), 4 * kHoldings - 100);
    const long long copies = pagesReadOf([](sqlite::Connection& db) {
        db.query("SELECT COUNT(*) FROM copies NOT INDEXED WHERE rowid > 0 AND copy_metadata_json IS NOT NULL");
    });
    exec("DELETE FROM dashboard_copy_tally");
    exec("DELETE FROM dashboard_copy_hour_tally");
    const long long recount = pagesReadOf([](sqlite::Connection& db) {
        dashboard::addDashboardTallyCounts(db, dashboard::DashboardTallyGroup::copies, {1, 1'000'000});
    });
    EXPECT_EQ(rows(copyTally), byType);
    EXPECT_EQ(rows(hourTally), byHour);
    // The copies, then two small indexes of the holdings and the tallies: reading the holdings'
    // rows would take hundreds of pages more.
    EXPECT_LE(recount, copies + 100) << "the copies alone read " << copies;
}

// Counted at once from their two covering indexes, the copies read none of their rows (here each
// about 700 bytes of metadata) nor any holding's, and count what the triggers counted: every live
// copy under its live holding of its library by type, every live copy by the hour, no placeholder
// of an issue that never arrived.
TEST_F(DashboardTalliesTest, CopiesCountedFromTheirIndexesReadNoCopyRow) {
    constexpr int kHoldings = 1'000;
    addHoldingsOfFourCopies(kHoldings, "{\"note\":\"" + std::string(700, 'x') + "\"}");
    exec("UPDATE copies SET copy_metadata_json = '{\"periodicalArrivalState\":\"no_arrival\"}' WHERE rowid % 9 = 0");
    exec("UPDATE copies SET deleted_at = 'x' WHERE rowid % 11 = 0");
    exec("UPDATE library_catalogs SET deleted_at = 'x' WHERE rowid % 17 = 0");
    inTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardReadIndexes(db); });
    const std::string copyTally = "SELECT * FROM dashboard_copy_tally WHERE copies <> 0 ORDER BY 1, 2, 3";
    const std::string hourTally = "SELECT * FROM dashboard_copy_hour_tally WHERE copies <> 0 ORDER BY 1, 2, 3";
    const auto byType = rows(copyTally);
    const auto byHour = rows(hourTally);
    const long long copies = pagesReadOf([](sqlite::Connection& db) {
        db.query("SELECT COUNT(*) FROM copies NOT INDEXED WHERE rowid > 0 AND copy_metadata_json IS NOT NULL");
    });
    dashboard::DashboardTallyCounts counts;
    const long long slices = pagesReadOf([&](sqlite::Connection& db) {
        std::vector<std::int64_t> counted;
        counts = dashboard::countCopyTallySlice(db, dashboard::CopyTallySlice::byType, 0, nullptr, nullptr, counted);
        std::sort(counted.begin(), counted.end());
        const auto hours = dashboard::countCopyTallySlice(db, dashboard::CopyTallySlice::byHour, 0, nullptr, nullptr, counted);
        counts[1] = hours[1];
    });
    exec("DELETE FROM dashboard_copy_tally");
    exec("DELETE FROM dashboard_copy_hour_tally");
    inTransaction([&](sqlite::Connection& db) {
        db.execute("INSERT INTO dashboard_tally_walk (tally_group, walked) VALUES ('copies', 0)");
        const std::int64_t token = dashboard::newCopyTallySnapshotToken();
        dashboard::markCopyTallySnapshot(db, token);
        EXPECT_TRUE(dashboard::addCopyTallySnapshot(db, token, counts));
        dashboard::endCopyTallySnapshotToken(token);
    });
    EXPECT_EQ(rows(copyTally), byType);
    EXPECT_EQ(rows(hourTally), byHour);
    EXPECT_LE(slices * 4, copies) << "the copies alone read " << copies;
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
