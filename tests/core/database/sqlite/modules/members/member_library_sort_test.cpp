#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <string>
#include <vector>

#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;
using members::MemberListFilters;
using members::MemberListPage;

// 1,300 members of org-1, many sharing a creation time: most in Main alone (more than a small
// library's list holds), some in Branch, in "BRANCH" (the same name but for case), in "MAIN" (the
// large library's name but for case), in Main and Branch, in Main and "Zoo", in "-" (a blank
// name), in a library whose row is gone beside Main, or in none; a library everyone belongs to;
// org-2's members in Main. No statistics.
class MemberLibrarySortTest : public MemberStoreTest {
protected:
    MemberLibrarySortTest() {
        addLibrary("lib-upper", kOrg, "BRANCH", "2025-01-04T00:00:00.000Z");
        addLibrary("lib-main2", kOrg, "MAIN", "2025-01-04T00:00:00.000Z");
        addLibrary("lib-zoo", kOrg, "Zoo", "2025-01-04T00:00:00.000Z");
        addLibrary("lib-dash", kOrg, "-", "2025-01-04T00:00:00.000Z");
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1340) "
             "INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
             "full_name, status, created_at, search_index) SELECT printf('s-%04d', i), CASE WHEN i > 1300 THEN 'org-2' "
             "ELSE 'org-1' END, 'su-' || i, 'S-' || i, 'type-stu', 'plan-1', 'Sorted ' || i, 'active', "
             "'2025-03-' || printf('%02d', i % 9 + 1) || 'T10:00:00.000Z', 'sorted ' || i FROM n");
        // The libraries of member i by i % 50: Main alone unless listed.
        const std::string link = "INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT ? || id, "
                                 "tenant_id, id, ? FROM members WHERE id LIKE 's-%' AND ";
        const std::string byRest = "CAST(SUBSTR(id, 3) AS INTEGER) % 50";
        exec(link + byRest + " NOT IN (1, 2, 3, 4, 5, 6)", {"sl-main-", "lib-1"});
        exec(link + byRest + " IN (1, 7)", {"sl-branch-", "lib-2"});
        exec(link + byRest + " = 2", {"sl-upper-", "lib-upper"});
        exec(link + byRest + " = 3", {"sl-main2-", "lib-main2"});
        exec(link + byRest + " = 4", {"sl-dash-", "lib-dash"});
        exec(link + byRest + " = 8", {"sl-zoo-", "lib-zoo"});
        exec(link + byRest + " = 9", {"sl-gone-", "lib-gone"});
        addLibrary("lib-all", kOrg, "Everyone", "2025-01-04T00:00:00.000Z");
        store().executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
        exec("DROP TABLE IF EXISTS sqlite_stat1");
    }

    long long pagesAskedBy(const MemberListFilters& filters, const MemberListPage& page) {
        const auto asked = [&] {
            return store().withConnection([](sqlite::Connection& db) {
                int hits = 0, misses = 0, highest = 0;
                sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_HIT, &hits, &highest, 0);
                sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 0);
                return static_cast<long long>(hits) + misses;
            });
        };
        const long long before = asked();
        members().getMemberRows(std::nullopt, filters, page);
        return asked() - before;
    }
};

// Sorted by libraries both ways, each page is the slice of the whole list sorted in one statement:
// at the start, a few rows in, across the small groups and the large one, and at the end among
// the members without a library; for all members, a library everyone belongs to, a library of
// most, a librarian limited to one, and after the large library's name changes to sort first.
TEST_F(MemberLibrarySortTest, APageSortedByLibrariesIsTheSliceOfTheWholeSortedList) {
    MemberListFilters everyone;
    everyone.libraryId = "lib-all";
    MemberListFilters main;
    main.libraryId = "lib-1";
    const auto expectSlices = [&](const std::vector<std::pair<const char*, MemberListFilters>>& lists,
                                  const std::string& when) {
        for (const bool ascending : {true, false}) {
            for (const auto& [name, filters] : lists) {
                const auto whole = pageIds(filters, {.sortKey = "libraries", .sortAsc = ascending});
                ASSERT_GT(whole.size(), 200u) << name;
                const long long size = static_cast<long long>(whole.size());
                for (const long long offset : {0LL, 7LL, 40LL, 100LL, 150LL, 230LL, 1100LL, 1180LL, size - 30, size - 3}) {
                    const auto page = pageIds(filters, {.sortKey = "libraries", .sortAsc = ascending, .limit = 25, .offset = offset});
                    const std::vector<std::string> expected(whole.begin() + std::min(offset, size),
                                                            whole.begin() + std::min(offset + 25, size));
                    EXPECT_EQ(page, expected) << (ascending ? "asc " : "desc ") << name << " offset " << offset << when;
                }
            }
        }
    };
    expectSlices({{"all", {}}, {"main", main}}, "");
    exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'sl-all-' || id, tenant_id, id, "
         "'lib-all' FROM members WHERE tenant_id = 'org-1'");
    store().executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
    expectSlices({{"lib-all", everyone}}, " with everyone");
    exec("DELETE FROM member_libraries WHERE library_id = 'lib-all'");
    exec("UPDATE libraries SET name = 'aaa' WHERE id = 'lib-1'");
    expectSlices({{"all", {}}}, " Main renamed");
    signInRestricted({"members.view"}, {"lib-1"});
    expectSlices({{"limited", {}}}, " limited");
}

// The first page asks for a small share of the pages the whole sort asks for (which makes the text
// of every member), both ways.
TEST_F(MemberLibrarySortTest, AFirstPageReadsTheSmallLibrariesAndThePageNotEveryMember) {
    for (const bool ascending : {true, false}) {
        const long long whole = pagesAskedBy({}, {.sortKey = "libraries", .sortAsc = ascending, .limit = 1340});
        const long long page = pagesAskedBy({}, {.sortKey = "libraries", .sortAsc = ascending, .limit = 25});
        EXPECT_LT(page * 4, whole) << (ascending ? "asc" : "desc") << ": " << page << " of " << whole;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
