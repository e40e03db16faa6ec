#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/sqlite/migrations/schema_probe.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/members/member_list_query.h"
#include "core/database/sqlite/modules/members/member_sort_groups.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;
using members::MemberListFilters;
using members::MemberListPage;

// 240 members of org-1 over five types (two of whose names differ only in letter case, one blank,
// one without a row), three plans (one without a row), four statuses (two alike but for letter
// case), names, phones, Member IDs and e-mails in either letter case, some alike but for case
// (names also in non-ASCII letters, which no caseless order folds), some blank, some missing; many sharing a creation time or an expiry date; a third in the branch; a few members of org-2. No
// statistics.
class MemberSortGroupsTest : public MemberStoreTest {
protected:
    MemberSortGroupsTest() {
        exec("INSERT INTO member_types (id, tenant_id, name, code, default_password_hash, status) VALUES "
             "('type-tch', 'org-1', 'teacher', 'TCH', 'h', 'active'), ('type-low', 'org-1', 'student', 'ST2', 'h', "
             "'active'), ('type-blank', 'org-1', '', 'BL', 'h', 'active')");
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 260) "
             "INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
             "full_name, phone, email, status, created_at, search_index) SELECT printf('g-%03d', i), CASE WHEN i > 240 THEN "
             "'org-2' ELSE 'org-1' END, 'gu-' || i, CASE i % 10 WHEN 0 THEN NULL WHEN 1 THEN '' WHEN 2 THEN 'g-' || i "
             "WHEN 3 THEN 'G-' || (i % 40) ELSE 'G-' || i END, CASE i % 6 WHEN 0 THEN 'type-stu' WHEN 1 THEN 'type-tch' "
             "WHEN 2 THEN 'type-low' WHEN 3 THEN 'type-gone' WHEN 4 THEN 'type-blank' ELSE 'type-stu' END, "
             "CASE i % 5 WHEN 0 THEN 'plan-2' WHEN 1 THEN 'plan-gone' ELSE 'plan-1' END, CASE i % 8 WHEN 1 THEN '' WHEN 2 THEN 'gen ' || (i % 30) WHEN 3 THEN 'GEN ' || (i % 30) "
             "WHEN 4 THEN '\xC3\x89mile ' || (i % 20) WHEN 5 THEN '\xC3\xA9mile ' || (i % 20) WHEN 6 THEN 'zed' ELSE "
             "'Gen ' || i END, CASE i % 9 WHEN 0 THEN NULL WHEN 1 THEN '' WHEN 2 THEN '017' || (i % 25) || ' ext A' "
             "WHEN 3 THEN '017' || (i % 25) || ' EXT a' ELSE '+88017' || i END, CASE i % 11 WHEN 0 THEN NULL WHEN 1 THEN '' "
             "WHEN 2 THEN 'G' || i || '@Example.org' WHEN 3 THEN 'Same@example.org' WHEN 4 THEN 'same@EXAMPLE.org' "
             "ELSE 'g' || i || '@example.org' END, CASE i % 7 WHEN 0 THEN 'blocked' WHEN 1 THEN 'Active' WHEN 2 THEN 'inactive' ELSE "
             "'active' END, '2025-03-' || printf('%02d', i % 9 + 1) || 'T10:00:00.000Z', 'gen ' || i FROM n");
        // Expiry dates shared by many, some blank, some missing.
        exec("UPDATE members SET membership_expiry_date = CASE CAST(SUBSTR(id, 3) AS INTEGER) % 13 WHEN 0 THEN NULL "
             "WHEN 1 THEN '' ELSE '2026-0' || (CAST(SUBSTR(id, 3) AS INTEGER) % 9 + 1) || '-' || "
             "printf('%02d', CAST(SUBSTR(id, 3) AS INTEGER) % 4 + 1) END");
        exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'gl-' || id, tenant_id, id, "
             "CASE WHEN tenant_id = 'org-2' THEN 'lib-x' WHEN CAST(SUBSTR(id, 3) AS INTEGER) % 3 = 0 THEN 'lib-2' "
             "ELSE 'lib-1' END FROM members WHERE id LIKE 'g-%'");
        // A library every member of org-1 belongs to, as its member tally shows.
        addLibrary("lib-all", kOrg, "Everyone", "2025-01-04T00:00:00.000Z");
        exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'ga-' || id, tenant_id, id, "
             "'lib-all' FROM members WHERE tenant_id = 'org-1'");
        store().executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
        exec("DROP TABLE IF EXISTS sqlite_stat1");
    }

    // Each page of 25 sorted by the key both ways, at the start, a few rows in, past the first
    // page and at the end, is the slice of the whole list sorted in one statement: all members, a
    // library of 2/3, a library of all, a type, and then for a librarian limited to the branch.
    void expectPagesAreSlicesOfTheWholeList(const std::vector<const char*>& keys) {
        MemberListFilters branch;
        branch.libraryId = "lib-1";
        MemberListFilters everyone;
        everyone.libraryId = "lib-all";
        MemberListFilters students;
        students.memberTypeId = "type-stu";
        const std::vector<std::pair<const char*, MemberListFilters>> lists = {
            {"all", {}}, {"lib-1", branch}, {"lib-all", everyone}, {"students", students}};
        for (const bool limited : {false, true}) {
            if (limited) signInRestricted({"members.view"}, {"lib-2"});
            for (const char* key : keys) {
                for (const bool ascending : {true, false}) {
                    for (const auto& [name, filters] : lists) {
                        if (limited && std::string(name).starts_with("lib-")) continue;
                        const auto whole = pageIds(filters, {.sortKey = key, .sortAsc = ascending});
                        ASSERT_GT(whole.size(), 20u) << key << " " << name;
                        for (const long long offset : {0LL, 7LL, 40LL, static_cast<long long>(whole.size()) - 3}) {
                            const auto page =
                                pageIds(filters, {.sortKey = key, .sortAsc = ascending, .limit = 25, .offset = offset});
                            const std::vector<std::string> expected(
                                whole.begin() + std::min<long long>(offset, static_cast<long long>(whole.size())),
                                whole.begin() + std::min<long long>(offset + 25, static_cast<long long>(whole.size())));
                            EXPECT_EQ(page, expected) << key << (ascending ? " asc " : " desc ") << name << " offset "
                                                      << offset << (limited ? " limited" : "");
                        }
                    }
                }
            }
        }
    }
};

// Sorted by type, plan, status, Member ID, e-mail, name, phone or expiry, each page is the same
// slice of the whole sorted list (which the list sorts in one statement): letter case ties, blank
// and missing values, several members per creation time and per expiry date, both directions,
// later pages, a library and a limited librarian.
TEST_F(MemberSortGroupsTest, APageSortedByAnyColumnIsTheSliceOfTheWholeSortedList) {
    expectPagesAreSlicesOfTheWholeList({"member_type", "membership_plan", "status", "library_card_number", "email",
                                        "full_name", "phone", "membership_expiry_date"});
}

// Expiry values a data migration brought in other forms, whose binary order is not the caseless
// one: times after the date ("T" against "t"), words in either case, signs between the two cases
// ("_") and above them ("~"). A walk of the binary index that took the values it reaches for the
// page's would list "Apple" and "Zero" before "_1" and "after" going up, and leave "Zero" out going
// down; each page is still the slice of the whole list.
TEST_F(MemberSortGroupsTest, AnExpiryPageMeetingLettersIsStillTheSliceOfTheWholeList) {
    exec("UPDATE members SET membership_expiry_date = CASE CAST(SUBSTR(id, 3) AS INTEGER) % 11 WHEN 0 THEN "
         "'2026-05-01T10:00:00Z' WHEN 1 THEN '2026-05-01t' WHEN 2 THEN 'Apple' WHEN 3 THEN '_' || id WHEN 4 THEN "
         "'_' || id WHEN 5 THEN 'after ' || id WHEN 6 THEN 'Zero' WHEN 7 THEN '~' ELSE membership_expiry_date END");
    expectPagesAreSlicesOfTheWholeList({"membership_expiry_date"});
}

TEST_F(MemberSortGroupsTest, TheGroupsFollowTheNamesOrderAndMoreThanAFewAreNotGrouped) {
    const auto ranks = [&](const char* key, bool ascending) {
        return store().withConnection([&](sqlite::Connection& db) {
            std::vector<std::string> listed;
            const auto groups = members::memberSortGroups(db, kOrg, key, ascending);
            if (!groups) return std::vector<std::string>{"(not grouped)"};
            for (const auto& group : *groups) {
                listed.push_back(std::to_string(group.rank) + ":" + group.id.toJson().dump());
            }
            return listed;
        });
    };
    // "Student" and "student" tie; the blank name comes after every name, the missing one last.
    EXPECT_EQ(ranks("member_type", true), (std::vector<std::string>{"0:\"type-low\"", "0:\"type-stu\"", "1:\"type-tch\"",
                                                                     "2:\"type-blank\"", "3:\"type-gone\""}));
    EXPECT_EQ(ranks("member_type", false), (std::vector<std::string>{"0:\"type-tch\"", "1:\"type-low\"", "1:\"type-stu\"",
                                                                      "2:\"type-blank\"", "3:\"type-gone\""}));
    EXPECT_EQ(ranks("membership_plan", true), (std::vector<std::string>{"0:\"plan-2\"", "1:\"plan-1\"", "2:\"plan-gone\""}));
    EXPECT_EQ(ranks("status", true),
              (std::vector<std::string>{"0:\"Active\"", "0:\"active\"", "1:\"blocked\"", "2:\"inactive\""}));
    exec("UPDATE members SET status = 'state-' || id WHERE tenant_id = 'org-1'");
    store().withConnection([&](sqlite::Connection& db) {
        EXPECT_FALSE(members::memberSortGroups(db, kOrg, "status", true).has_value());
        EXPECT_FALSE(members::memberSortGroups(db, kOrg, "full_name", true).has_value());
    });
}

// Without statistics, a page sorted by type, plan or status reads each group's members through
// its (organization, group, creation) index, and one sorted by Member ID or e-mail reads the
// column's LOWER index, then its sort index for the blank and missing values, and one sorted by
// name or phone its caseless sort index for all three (expiry its sort index): never the
// organization's members as a whole. So does a library that holds every member, with no look at
// the links.
TEST_F(MemberSortGroupsTest, ASortedPageReadsItsIndexesNotTheOrganization) {
    MemberListFilters everyone;
    everyone.libraryId = "lib-all";
    for (const auto& [key, filters] : std::vector<std::pair<std::string, MemberListFilters>>{
             {"member_type", {}}, {"membership_plan", {}}, {"status", {}}, {"library_card_number", {}}, {"email", {}},
             {"full_name", {}}, {"phone", {}}, {"membership_expiry_date", {}}, {"member_type", everyone},
             {"email", everyone}, {"full_name", everyone}, {"membership_expiry_date", everyone}}) {
        const std::string plan = memberListPlan(filters, false, false, {.sortKey = key, .limit = 25});
        EXPECT_EQ(plan.find("member_libraries"), std::string::npos) << key << "\n" << plan;
        EXPECT_EQ(plan.find("SCAN m\n"), std::string::npos) << key << "\n" << plan;
        EXPECT_EQ(plan.find("(tenant_id=?)"), std::string::npos) << key << "\n" << plan;
        EXPECT_NE(plan.find("_sort (tenant_id=? AND "), std::string::npos) << key << "\n" << plan;
        if (key == "library_card_number" || key == "email") {
            EXPECT_NE(plan.find("_lower (tenant_id=? AND <expr>>?)"), std::string::npos) << key << "\n" << plan;
        }
        if (key == "full_name" || key == "phone" || key == "membership_expiry_date") {
            const std::string index =
                (key == "membership_expiry_date" ? std::string("idx_members_tenant_expiry_sort") : "idx_members_tenant_" + key + "_sort") +
                " (tenant_id=? AND " + key;
            EXPECT_NE(plan.find(index + ">?)"), std::string::npos) << key << "\n" << plan;
            EXPECT_NE(plan.find(index + "=?)"), std::string::npos) << key << "\n" << plan;
        }
    }
    // Downward, the expiry dates are read one by one, each from its first member in the creation
    // order: no date's members are sorted.
    const std::string downward =
        memberListPlan({}, false, false, {.sortKey = "membership_expiry_date", .sortAsc = false, .limit = 25});
    EXPECT_NE(downward.find("idx_members_tenant_expiry_sort (tenant_id=? AND membership_expiry_date=?)"), std::string::npos)
        << downward;
    EXPECT_EQ(downward.find("membership_expiry_date>?"), std::string::npos) << downward;
    EXPECT_EQ(downward.find("TERMS OF ORDER BY"), std::string::npos) << downward;
    EXPECT_EQ(downward.find("RIGHT PART OF ORDER BY"), std::string::npos) << downward;
    EXPECT_EQ(downward.find("(tenant_id=?)"), std::string::npos) << downward;
}

// A store whose name and phone sort indexes are binary gets them made again in the caseless order,
// every member kept and the page read along them; a store already so keeps its index as it is.
TEST_F(MemberSortGroupsTest, TheUpgradeMakesTheNameAndPhoneSortIndexesCaselessOnce) {
    constexpr const char* kUpgrade = "2027_01_02_000600_member_sort_indexes_caseless";
    ASSERT_NE(schema_probe::registered(kUpgrade), nullptr);
    const auto pages = [&] {
        std::vector<std::string> listed;
        for (const char* key : {"full_name", "phone"}) {
            for (const bool ascending : {true, false}) {
                for (const auto& id : pageIds({}, {.sortKey = key, .sortAsc = ascending, .limit = 25, .offset = 30})) {
                    listed.push_back(id);
                }
            }
        }
        return listed;
    };
    const auto before = pages();
    for (const char* column : {"full_name", "phone"}) {
        exec("DROP INDEX idx_members_tenant_" + std::string(column) + "_sort");
        exec("CREATE INDEX idx_members_tenant_" + std::string(column) + "_sort ON members (tenant_id, " + column +
             ", created_at, id)");
    }
    const long long members = countOf("SELECT COUNT(*) FROM members");
    const std::string sortIndexes =
        "SELECT GROUP_CONCAT(sql, ' | ') FROM (SELECT sql FROM sqlite_master WHERE name IN "
        "('idx_members_tenant_full_name_sort', 'idx_members_tenant_phone_sort') ORDER BY name)";
    const std::string roots = "SELECT GROUP_CONCAT(rootpage) FROM (SELECT rootpage FROM sqlite_master WHERE name IN "
                              "('idx_members_tenant_full_name_sort', 'idx_members_tenant_phone_sort') ORDER BY name)";
    store().withConnection([&](sqlite::Connection& db) { schema_probe::runMigration(db, kUpgrade); });
    EXPECT_EQ(textOf(sortIndexes),
              "CREATE INDEX idx_members_tenant_full_name_sort ON members (tenant_id, full_name COLLATE NOCASE, "
              "created_at, id) | CREATE INDEX idx_members_tenant_phone_sort ON members (tenant_id, phone COLLATE "
              "NOCASE, created_at, id)");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM members"), members);
    EXPECT_EQ(textOf("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(pages(), before);
    const std::string made = textOf(roots);
    store().withConnection([&](sqlite::Connection& db) { schema_probe::runMigration(db, kUpgrade); });
    EXPECT_EQ(textOf(roots), made);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
