#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/members/member_count_steps.h"
#include "core/database/sqlite/modules/members/member_list_query.h"
#include "core/database/sqlite/modules/members/member_search_upkeep.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;
using members::MemberListFilters;
using members::MemberListPage;

class MemberListTest : public MemberStoreTest {
protected:
    MemberListTest() {
        john = add("John Smith", "john@example.org", "L-1", "lib-1");
        karimPercent = add("Karim 50%", "karim@example.org", "L-2", "lib-1");
        rahim = add("Rahim 50", "rahim@example.org", "L-3", "lib-2");
        bengali = add("রহিম উদ্দিন", "uddin@example.org", "L-4", "lib-2");
    }

    std::string add(const std::string& name, const std::string& email, const std::string& card, const std::string& library) {
        Json payload = memberPayload(name, email, card);
        payload["library_ids"] = Json::array({library});
        return create(payload)["id"].get<std::string>();
    }

    std::vector<std::string> names(const MemberListFilters& filters, const MemberListPage& page = {}) {
        std::vector<std::string> found;
        for (const auto& member : members().getMemberRows(std::nullopt, filters, page)) {
            found.push_back(member["full_name"].get<std::string>());
        }
        return found;
    }
    std::set<std::string> nameSet(const MemberListFilters& filters) {
        const auto list = names(filters);
        EXPECT_EQ(members().countMemberRows(std::nullopt, filters), static_cast<long long>(list.size()));
        return {list.begin(), list.end()};
    }
    // The query plan of a page's row statement, one step a line.
    std::string pagePlan(const MemberListPage& page) {
        return store().withConnection([&](sqlite::Connection& db) {
            std::string text;
            members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
            const auto statement = members::memberRowsStatement(scope, {}, page, false);
            for (const auto& step : db.query("EXPLAIN QUERY PLAN " + statement.text, statement.args)) {
                text += step.value("detail", std::string()) + "\n";
            }
            return text;
        });
    }
    bool hasFts() {
        return store().withConnection([](sqlite::Connection& db) { return db.tableExists("member_search_fts"); });
    }

    std::string john, karimPercent, rahim, bengali;
};

TEST(MemberSearchTerms, NeedleModesFieldsAndFullTextQuery) {
    EXPECT_EQ(members::memberSearchNeedle("  Jo \t  SM "), "jo sm");
    // Substring phrases of the trigram index: words shorter than three characters cannot use it.
    EXPECT_EQ(members::memberSearchFtsQuery("jo sm"), std::nullopt);
    EXPECT_EQ(members::memberSearchFtsQuery("jo smi"), std::optional<std::string>("\"smi\""));
    EXPECT_EQ(members::memberSearchFtsQuery("o'neil-near and"),
              std::optional<std::string>("\"o'neil-near\" AND \"and\""));
    EXPECT_EQ(members::memberSearchFtsQuery("a\"b\"c"), std::optional<std::string>("\"a\"\"b\"\"c\""));
    EXPECT_EQ(members::memberSearchFtsQuery("রহিম"), std::optional<std::string>("\"রহিম\""));
    EXPECT_EQ(members::memberSearchFtsQuery("রহ"), std::nullopt);
    EXPECT_EQ(members::normalizedMemberSearchMatch(" exact "), "exact");
    EXPECT_EQ(members::normalizedMemberSearchMatch("fuzzy"), "contains");
    EXPECT_EQ(members::normalizedMemberSearchField("all"), "");
    EXPECT_EQ(members::normalizedMemberSearchField("x'; DROP"), "");
    EXPECT_EQ(members::normalizedMemberSearchField(" blood_group "), "blood_group");
}

TEST_F(MemberListTest, SearchTakesTheRightPathAndTreatsWildcardsAsText) {
    struct Case {
        std::string search, field, match;
        std::set<std::string> expected;
    };
    const std::set<std::string> everyone = {"John Smith", "Karim 50%", "Rahim 50", "রহিম উদ্দিন"};
    std::vector<Case> cases = {
        {"", "", "", everyone},
        {"   ", "", "exact", everyone},
        {"ohn", "full_name", "contains", {"John Smith"}},
        {"JOHN   sm", "", "contains", {"John Smith"}},
        {"smi", "", "starts_with", {"John Smith"}},
        {"mith", "", "ends_with", {"John Smith"}},
        {"john smith", "", "exact", {"John Smith"}},
        {"50%", "full_name", "contains", {"Karim 50%"}},
        {"50", "full_name", "contains", {"Karim 50%", "Rahim 50"}},
        {"rahim 50", "full_name", "exact", {"Rahim 50"}},
        {"_", "full_name", "contains", {}},
        {"রহিম", "", "contains", {"রহিম উদ্দিন"}},
        {"রহিম", "bad key!", "contains", {"রহিম উদ্দিন"}},
        {"stu", "member_type", "exact", everyone},
        {"bran", "libraries", "starts_with", {"Rahim 50", "রহিম উদ্দিন"}},
        {"l-3", "library_card_number", "exact", {"Rahim 50"}},
        {"example", "email", "contains", everyone},
    };
    // Contains means any part, on either path: inside a word, a number without its dialing code.
    cases.push_back({"ohn", "", "contains", {"John Smith"}});
    cases.push_back({"him 5", "", "contains", {"Rahim 50"}});
    cases.push_back({"হিম", "", "contains", {"রহিম উদ্দিন"}});
    cases.push_back({"amp", "", "contains", everyone});
    cases.push_back({"zzz", "", "contains", {}});
    for (const auto& c : cases) {
        MemberListFilters filters;
        filters.search = c.search;
        filters.searchField = c.field;
        filters.searchMatch = c.match;
        EXPECT_EQ(nameSet(filters), c.expected) << c.search << " / " << c.field << " / " << c.match;
    }
}

TEST_F(MemberListTest, ACardSearchReadsTheCardIndexWhoeverWroteTheMember) {
    const auto cards = [&](const std::string& search, const std::string& match = "contains") {
        MemberListFilters filters;
        filters.search = search;
        filters.searchField = "library_card_number";
        filters.searchMatch = match;
        return nameSet(filters);
    };
    exec("UPDATE members SET library_card_number = 'LIB-004217' WHERE id = ?", {john});
    exec("UPDATE members SET library_card_number = 'lib-104217' WHERE id = ?", {rahim});
    EXPECT_EQ(cards("04217"), (std::set<std::string>{"John Smith", "Rahim 50"}));
    EXPECT_EQ(cards("B-0"), (std::set<std::string>{"John Smith"}));
    EXPECT_EQ(cards("lib-004217", "exact"), (std::set<std::string>{"John Smith"}));
    EXPECT_EQ(cards("21", "contains"), (std::set<std::string>{"John Smith", "Rahim 50"})) << "too short for trigrams";
    // Writes straight to the table keep the index too: a replaced row, a changed number, a deletion.
    exec("CREATE TEMP TABLE replaced AS SELECT * FROM members WHERE id = ?", {karimPercent});
    exec("UPDATE replaced SET library_card_number = 'NEW-9000'");
    exec("INSERT OR REPLACE INTO members SELECT * FROM replaced");
    EXPECT_EQ(cards("w-90"), (std::set<std::string>{"Karim 50%"}));
    EXPECT_TRUE(cards("L-2").empty());
    exec("UPDATE members SET library_card_number = NULL WHERE id = ?", {john});
    EXPECT_EQ(cards("04217"), (std::set<std::string>{"Rahim 50"}));
    exec("DELETE FROM members WHERE id = ?", {rahim});
    EXPECT_TRUE(cards("04217").empty());
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM member_card_search")[0]["n"], 2) << "Karim and the Bengali member";

    const std::string plan = store().withConnection([&](sqlite::Connection& db) {
        MemberListFilters filters;
        filters.search = "9000";
        filters.searchField = "library_card_number";
        MemberListPage page;
        page.limit = 20;
        members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
        const auto statement = members::memberRowsStatement(scope, filters, page, false);
        std::string text;
        for (const auto& step : db.query("EXPLAIN QUERY PLAN " + statement.text, statement.args)) {
            text += step.value("detail", std::string()) + "\n";
        }
        return text;
    });
    EXPECT_NE(plan.find("member_card_search_fts VIRTUAL TABLE"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN m\n"), std::string::npos) << plan;
}

TEST_F(MemberListTest, FiltersSmartListsSortingAndPaging) {
    exec("UPDATE members SET membership_expiry_date = '2025-12-31' WHERE id = ?", {john});
    exec("UPDATE members SET membership_expiry_date = '2026-01-31', status = 'blocked' WHERE id = ?", {rahim});
    exec("UPDATE members SET membership_expiry_date = '2026-02-01' WHERE id IN (?, ?)", {karimPercent, bengali});
    exec("UPDATE members SET email = '' WHERE id = ?", {karimPercent});
    exec("UPDATE users SET email = '' WHERE id = (SELECT user_id FROM members WHERE id = ?)", {karimPercent});

    MemberListFilters filters;
    filters.status = "expired";
    EXPECT_EQ(nameSet(filters), std::set<std::string>({"John Smith"}));
    filters = {};
    filters.smartList = "expiring_soon";  // today through the 30th day
    EXPECT_EQ(nameSet(filters), std::set<std::string>({"Rahim 50"}));
    filters = {};
    filters.smartList = "blocked";
    filters.libraryId = "lib-2";
    EXPECT_EQ(nameSet(filters), std::set<std::string>({"Rahim 50"}));
    filters = {};
    filters.smartList = "missing_email";
    EXPECT_EQ(nameSet(filters), std::set<std::string>({"Karim 50%"}));

    MemberListPage page;
    page.sortKey = "email";
    page.sortAsc = false;
    EXPECT_EQ(names({}, page), (std::vector<std::string>{"রহিম উদ্দিন", "Rahim 50", "John Smith", "Karim 50%"}));
    page.sortKey = "full_name";
    page.sortAsc = true;
    page.limit = 2;
    page.offset = 1;
    EXPECT_EQ(names({}, page), (std::vector<std::string>{"Karim 50%", "Rahim 50"}));
    page.offset = -5;
    EXPECT_EQ(names({}, page), (std::vector<std::string>{"John Smith", "Karim 50%"}));
    page.limit = 0;
    EXPECT_EQ(names({}, page).size(), 4u);

    // A field key sorts by its display value, empty last; a key that is no plain word sorts by creation.
    exec("UPDATE member_field_values SET display_value = CASE member_id WHEN ? THEN 'b' WHEN ? THEN 'a' ELSE '-' END "
         "WHERE field_key = 'birth_date'",
         {rahim, john});
    page = {};
    page.sortKey = "birth_date";
    page.limit = 2;
    EXPECT_EQ(names({}, page), (std::vector<std::string>{"John Smith", "Rahim 50"}));
    page.sortKey = "birth_date' OR 1=1 --";
    EXPECT_EQ(names({}, page).size(), 2u);
}

TEST_F(MemberListTest, StaffLimitedToLibrariesSeeOnlyTheirMembers) {
    signInRestricted({"members.view"}, {"lib-2"});
    EXPECT_EQ(nameSet({}), std::set<std::string>({"Rahim 50", "রহিম উদ্দিন"}));
    MemberListFilters otherLibrary;
    otherLibrary.libraryId = "lib-1";
    EXPECT_EQ(refusal([&] { members().countMemberRows(std::nullopt, otherLibrary); }),
              "The current staff account cannot access this library.");

    signInRestricted({"members.view"}, {});
    EXPECT_EQ(members().countMemberRows(std::nullopt, {}), 0);
    signInRestricted({"circulation.issue"}, {"lib-1", "lib-2"});
    EXPECT_EQ(refusal([&] { members().getMemberRows(std::nullopt, {}, {}); }),
              "The current staff role cannot perform this action.");
}

// A limited staff member's page and a library filter select the members through their library
// links (joined in sort order, or read first and sorted); either way the rows and their order are
// the whole list's, with a member of two libraries once.
TEST_F(MemberListTest, LibraryLimitedPagesKeepTheWholeListsRowsAndOrder) {
    Json both = memberPayload("Amina Both", "amina@example.org", "L-5");
    both["library_ids"] = Json::array({"lib-1", "lib-2"});
    create(both);
    exec("UPDATE member_field_values SET display_value = CASE field_key WHEN 'birth_date' THEN '2001-0' || "
         "(LENGTH(member_id) % 9 + 1) ELSE display_value END");
    const std::map<std::string, std::set<std::string>> librariesOf = {{"John Smith", {"lib-1"}},
                                                                     {"Karim 50%", {"lib-1"}},
                                                                     {"Rahim 50", {"lib-2"}},
                                                                     {"রহিম উদ্দিন", {"lib-2"}},
                                                                     {"Amina Both", {"lib-1", "lib-2"}}};
    const std::vector<std::pair<std::string, bool>> sorts = {{"", false},           {"created_at", true},
                                                             {"full_name", true},   {"email", false},
                                                             {"member_type", true}, {"libraries", false},
                                                             {"birth_date", true}};
    const std::vector<std::vector<std::string>> scopes = {{"lib-2"}, {"lib-1"}, {"lib-1", "lib-2"}};
    for (const auto& [sortKey, ascending] : sorts) {
        for (const auto& libraries : scopes) {
            for (const long long offset : {-1LL, 0LL, 1LL}) {
                MemberListPage page{.sortKey = sortKey, .sortAsc = ascending};
                if (offset >= 0) {
                    page.limit = 2;
                    page.offset = offset;
                }
                signInOrgAdmin();
                std::vector<std::string> expected;
                for (const auto& name : names({}, {.sortKey = sortKey, .sortAsc = ascending})) {
                    const auto& linked = librariesOf.at(name);
                    if (std::any_of(libraries.begin(), libraries.end(), [&](const auto& id) { return linked.count(id); })) {
                        expected.push_back(name);
                    }
                }
                if (offset >= 0) {
                    expected.erase(expected.begin(), expected.begin() + std::min<long long>(offset, expected.size()));
                    if (expected.size() > 2) expected.resize(2);
                }
                const std::string label = sortKey + (ascending ? " asc, " : " desc, ") + libraries.front() + " of " +
                                          std::to_string(libraries.size()) + ", offset " + std::to_string(offset);
                if (libraries.size() == 1) {
                    MemberListFilters filtered;
                    filtered.libraryId = libraries.front();
                    EXPECT_EQ(names(filtered, page), expected) << "library filter, " << label;
                }
                signInRestricted({"members.view"}, libraries);
                EXPECT_EQ(names({}, page), expected) << "limited staff, " << label;
                if (offset < 0) EXPECT_EQ(members().countMemberRows(std::nullopt, {}), static_cast<long long>(expected.size()));
            }
        }
    }
    signInRestricted({"members.view"}, {"lib-2"});
    MemberListFilters blocked;
    blocked.smartList = "blocked";
    exec("UPDATE members SET status = 'blocked' WHERE id = ?", {rahim});
    EXPECT_EQ(names(blocked, {.sortKey = "full_name", .limit = 25}), std::vector<std::string>{"Rahim 50"});
    EXPECT_EQ(names({}, {.limit = 25, .memberId = john}), std::vector<std::string>{});
}

TEST_F(MemberListTest, FullTextRowsAreFilledOnceAndFollowDeletions) {
    if (!hasFts()) GTEST_SKIP() << "engine without FTS5";
    exec("DELETE FROM member_search_fts");
    exec("DELETE FROM member_search_fts_keys");
    exec("UPDATE members SET search_index = NULL WHERE id = ?", {john});
    members().forgetPreparedMemberSearch();
    // The writes so far left the index in several segments; the one-pass fill merges them.
    const std::string segments = "SELECT COUNT(DISTINCT segid) FROM member_search_fts_idx";
    ASSERT_GE(countOf(segments), 2);
    MemberListFilters filters;
    filters.search = "smith";
    EXPECT_EQ(nameSet(filters), std::set<std::string>({"John Smith"}));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_search_fts"), 4);
    EXPECT_EQ(countOf(segments), 1);

    members().deleteMemberRow(john);
    EXPECT_TRUE(nameSet(filters).empty());
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_search_fts"), 3);
}

TEST_F(MemberListTest, AContainsSearchNarrowsThroughTheTrigramIndexAndAWordIndexIsRebuiltOnce) {
    if (!hasFts()) GTEST_SKIP() << "engine without FTS5";
    MemberListFilters filters;
    filters.search = "mit";
    ASSERT_TRUE(members::memberSearchWantsFts(filters));
    for (const bool count : {false, true}) {
        const std::string plan = memberListPlan(filters, count, true);
        EXPECT_NE(plan.find("VIRTUAL TABLE INDEX"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("SCAN m\n"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("SCAN members"), std::string::npos) << plan;
    }

    // A store of an older build has a word index, which finds word starts only.
    exec("DROP TABLE member_search_fts");
    exec("DROP TABLE member_search_fts_keys");
    exec("CREATE VIRTUAL TABLE member_search_fts USING fts5(member_id UNINDEXED, tenant_id UNINDEXED, content)");
    store().withConnection([](sqlite::Connection& db) { members::rebuildWordMemberSearchFts(db); });
    members().forgetPreparedMemberSearch();
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM sqlite_master WHERE name = 'member_search_fts' AND sql LIKE '%trigram%'"), 1);
    // The new index is filled by the next search, in batches.
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_search_fts"), 0);
    EXPECT_EQ(nameSet(filters), std::set<std::string>({"John Smith"}));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_search_fts"), countOf("SELECT COUNT(*) FROM members"));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_search_fts_keys"), countOf("SELECT COUNT(*) FROM members"));

    // Batch by batch: each adds at most its size, skips members that have their row, and the
    // cursor walks past the last member.
    exec("DELETE FROM member_search_fts");
    exec("DELETE FROM member_search_fts_keys");
    exec("INSERT INTO member_search_fts_keys (member_id, tenant_id, fts_rowid) SELECT id, tenant_id, -1 FROM members "
         "ORDER BY rowid LIMIT 1");
    const long long total = countOf("SELECT COUNT(*) FROM members");
    long long after = 0;
    long long added = 0;
    int batches = 0;
    for (;;) {
        const auto step = store().withConnection([&](sqlite::Connection& db) {
            return members::fillMemberSearchFtsBatch(db, kOrg, after, 2);
        });
        if (!step.next) break;
        EXPECT_LE(step.added, 2);
        EXPECT_GT(*step.next, after);
        after = *step.next;
        added += step.added;
        ++batches;
    }
    EXPECT_EQ(added, total - 1);
    EXPECT_EQ(batches, (total + 1) / 2);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_search_fts_keys"), total);
    // Current: a second call changes nothing.
    exec("DELETE FROM member_search_fts WHERE rowid = (SELECT min(rowid) FROM member_search_fts)");
    const long long kept = countOf("SELECT COUNT(*) FROM member_search_fts");
    store().withConnection([](sqlite::Connection& db) { members::rebuildWordMemberSearchFts(db); });
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_search_fts"), kept);
}

// Every member has exactly one full-text row, named by its key, through writes, deletions, an
// older store without keys and a rebuild; a member write deletes by rowid, never by scanning.
TEST_F(MemberListTest, FullTextRowsFollowEveryWriteThroughTheirKeys) {
    if (!hasFts()) GTEST_SKIP() << "engine without FTS5";
    auto expectOneRowPerMember = [&](const std::string& when) {
        EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_search_fts"), countOf("SELECT COUNT(*) FROM members")) << when;
        EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_search_fts_keys k INNER JOIN member_search_fts f ON "
                          "f.rowid = k.fts_rowid AND f.member_id = k.member_id"),
                  countOf("SELECT COUNT(*) FROM members"))
            << when;
    };
    auto found = [&](const std::string& search) {
        MemberListFilters filters;
        filters.search = search;
        return nameSet(filters);
    };
    expectOneRowPerMember("after creation");

    Json payload = memberPayload("Jonathan Smythe", "john@example.org", "L-1");
    std::vector<std::string> written;
    store().withConnection([&](sqlite::Connection& db) {
        sqlite3_trace_v2(
            db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* sink, void* statement, void*) {
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
                if (sql) static_cast<std::vector<std::string>*>(sink)->push_back(sql);
                return 0;
            },
            &written);
    });
    members().updateMemberRow(john, payload);
    store().withConnection([](sqlite::Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
    for (const auto& sql : written) {
        if (sql.rfind("DELETE FROM member_search_fts ", 0) == 0) {
            EXPECT_NE(sql.find("rowid = ?"), std::string::npos) << sql;
        }
    }
    expectOneRowPerMember("after an update");
    EXPECT_EQ(found("smythe"), std::set<std::string>({"Jonathan Smythe"}));
    EXPECT_TRUE(found("john smith").empty());

    members().deleteMemberRow(rahim);
    expectOneRowPerMember("after a deletion");
    EXPECT_TRUE(found("rahim").empty());

    // A store from before the keys: they are made once from the full-text rows, an older second
    // row of a member dropped.
    exec("DROP TABLE member_search_fts_keys");
    exec("INSERT INTO member_search_fts (rowid, member_id, tenant_id, content) VALUES (0, ?, 'org-1', 'stale text')",
         {john});
    store().executeTransaction([](sqlite::Connection& db) { members::ensureMemberTables(db); });
    expectOneRowPerMember("after the keys were made");
    EXPECT_TRUE(found("stale").empty());
    payload = memberPayload("Jon Smythe", "john@example.org", "L-1");
    members().updateMemberRow(john, payload);
    expectOneRowPerMember("after an update with made keys");

    // A rebuild from nothing refills every member once, and a later edit still finds its row.
    exec("DELETE FROM member_search_fts");
    exec("DELETE FROM member_search_fts_keys");
    members().forgetPreparedMemberSearch();
    EXPECT_EQ(found("smythe"), std::set<std::string>({"Jon Smythe"}));
    expectOneRowPerMember("after a rebuild");
    members().updateMemberRow(john, memberPayload("John Smith", "john@example.org", "L-1"));
    expectOneRowPerMember("after an update following the rebuild");
    EXPECT_EQ(found("smith"), std::set<std::string>({"John Smith"}));
}

TEST_F(MemberListTest, TheDefaultListIsServedByAnIndex) {
    const auto plan = pagePlan({.sortAsc = false, .limit = 25});
    // Only the 25 rows of the page are sorted; the page's ids come from the index in order.
    std::size_t sorts = 0;
    for (auto at = plan.find("TEMP B-TREE FOR ORDER BY"); at != std::string::npos;
         at = plan.find("TEMP B-TREE FOR ORDER BY", at + 1)) {
        ++sorts;
    }
    EXPECT_LE(sorts, 1u) << plan;
    EXPECT_EQ(plan.find("SCAN m\n"), std::string::npos) << plan;
}

// The page of a library holding most members meets its links through the (tenant, library,
// member) index: one by one beside the members' sort index in the creation order, and read once
// as a list that the covering name index is checked against when sorted by name.
TEST_F(MemberListTest, ALibraryLimitedPageReadsTheLibrarysLinks) {
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
         "INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
         "full_name, status, created_at) SELECT 'br-' || i, 'org-1', 'bru-' || i, 'BR-' || i, 'type-stu', 'plan-1', "
         "'Branch ' || i, 'active', '2025-05-01T10:00:00.000Z' FROM n");
    exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'brl-' || id, 'org-1', id, "
         "'lib-2' FROM members WHERE id LIKE 'br-%'");
    signInRestricted({"members.view"}, {"lib-2"});
    const std::string linksIndex = "SEARCH scoped_ml USING COVERING INDEX idx_member_libraries_tenant_library_member";
    const std::string inCreationOrder = pagePlan({.sortAsc = false, .limit = 25});
    EXPECT_NE(inCreationOrder.find(linksIndex + " (tenant_id=? AND library_id=? AND member_id=?)"), std::string::npos)
        << inCreationOrder;
    EXPECT_NE(inCreationOrder.find("idx_members_tenant_created_search"), std::string::npos) << inCreationOrder;
    const std::string byName = pagePlan({.sortKey = "full_name", .limit = 25});
    EXPECT_NE(byName.find("SEARCH m USING COVERING INDEX idx_members_tenant_full_name_sort"), std::string::npos) << byName;
    EXPECT_NE(byName.find("LIST SUBQUERY"), std::string::npos) << byName;
    EXPECT_NE(byName.find(linksIndex + " (tenant_id=? AND library_id=?)"), std::string::npos) << byName;
    EXPECT_EQ(byName.find("SCAN m\n"), std::string::npos) << byName;
}

// A library of few members among many (and a librarian limited to it) reads a page from its
// links: each linked member by id and the page sorted from those, never a walk of the
// organization's sort order probing every member's links. The rows are the slice of the whole
// list, in every order both ways; a library of most members keeps its walk. No statistics.
TEST_F(MemberListTest, ASmallLibrarysPageReadsItsLinksNotTheOrganizationsMembers) {
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
         "INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
         "full_name, email, phone, status, created_at, search_index) SELECT printf('b-%04d', i), 'org-1', 'bu-' || i, "
         "'B-' || i, 'type-stu', 'plan-1', CASE i % 3 WHEN 0 THEN 'ana ' ELSE 'Bob ' END || i, 'b' || i || "
         "'@example.org', '0171' || i, CASE i % 4 WHEN 0 THEN 'blocked' ELSE 'active' END, '2025-04-' || "
         "printf('%02d', i % 20 + 1) || 'T10:00:00.000Z', 'bulk ' || i FROM n");
    // Every 100th in the branch as well as the main library.
    exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'bl-' || id, 'org-1', id, "
         "'lib-1' FROM members WHERE id LIKE 'b-%' UNION ALL SELECT 'bl2-' || id, 'org-1', id, 'lib-2' FROM members "
         "WHERE id LIKE 'b-%' AND CAST(SUBSTR(id, 3) AS INTEGER) % 100 = 0");
    exec("DROP TABLE IF EXISTS sqlite_stat1");
    const auto listed = [&](const MemberListFilters& filters, const MemberListPage& page) { return pageIds(filters, page); };
    MemberListFilters branch;
    branch.libraryId = "lib-2";
    MemberListFilters blockedInBranch = branch;
    blockedInBranch.status = "blocked";
    MemberListFilters mainLibrary;
    mainLibrary.libraryId = "lib-1";
    for (const bool limited : {false, true}) {
        if (limited) signInRestricted({"members.view"}, {"lib-2"});
        for (const auto& filters : {limited ? MemberListFilters{} : branch, blockedInBranch}) {
            for (const char* key : {"", "full_name", "library_card_number", "member_type", "status"}) {
                for (const bool ascending : {true, false}) {
                    const auto whole = listed(filters, {.sortKey = key, .sortAsc = ascending});
                    ASSERT_FALSE(whole.empty());
                    for (const long long offset : {0LL, 5LL}) {
                        const MemberListPage page{.sortKey = key, .sortAsc = ascending, .limit = 10, .offset = offset};
                        const std::vector<std::string> expected(
                            whole.begin() + std::min<std::size_t>(offset, whole.size()),
                            whole.begin() + std::min<std::size_t>(offset + 10, whole.size()));
                        EXPECT_EQ(listed(filters, page), expected)
                            << "'" << key << "' " << ascending << " offset " << offset << " limited " << limited;
                        const std::string plan = memberListPlan(filters, false, false, page);
                        EXPECT_EQ(plan.find("SCAN m\n"), std::string::npos) << key << "\n" << plan;
                        EXPECT_EQ(plan.find("idx_members_tenant_created_search"), std::string::npos) << key << "\n" << plan;
                        EXPECT_EQ(plan.find("_sort (tenant_id=?)"), std::string::npos) << key << "\n" << plan;
                        EXPECT_NE(plan.find("idx_member_libraries_tenant_library_member (tenant_id=? AND library_id=?)"),
                                  std::string::npos)
                            << key << "\n" << plan;
                    }
                }
            }
        }
    }
    signInOrgAdmin();
    EXPECT_EQ(members().countMemberRows(std::nullopt, branch), 32);
    // The main library holds nearly every member: its page walks the creation order.
    EXPECT_NE(memberListPlan(mainLibrary, false, false).find("idx_members_tenant_created_search"), std::string::npos);
}

// A rare needle's full-text matches and a one-column search's indexed candidates lead: each member
// is found by its id, never by an index of the organization walked once per match or for the
// page's order (without statistics the planner took the covering creation index by organization
// for every match: a name found by 60 members of 200,000 read 267,000 pages). Same rows either way.
TEST_F(MemberListTest, ARareNeedlesMatchesFindEachMemberByIdWithoutStatistics) {
    if (!hasFts()) GTEST_SKIP() << "engine without FTS5";
    exec("DROP TABLE IF EXISTS sqlite_stat1");
    // Each step reading members is a search by id.
    const auto byId = [](const std::string& plan) {
        std::size_t from = 0;
        while (from < plan.size()) {
            const std::size_t end = plan.find('\n', from);
            const std::string step = plan.substr(from, end - from);
            from = end == std::string::npos ? plan.size() : end + 1;
            if ((step.rfind("SCAN m", 0) == 0 && step.rfind("SCAN member", 0) != 0) ||
                (step.rfind("SEARCH m ", 0) == 0 && step.find("id=?)") == std::string::npos)) {
                return false;
            }
        }
        return true;
    };
    struct Case {
        const char* search;
        const char* field;
        const char* library;
        const char* status;
        std::set<std::string> found;
    };
    const std::set<std::string> smith{"John Smith"};
    for (const Case& c : {Case{"smith", "", "", "", smith}, Case{"smith", "", "lib-1", "", smith},
                          Case{"smith", "", "", "active", smith}, Case{"uddin@example", "", "", "", {"রহিম উদ্দিন"}},
                          Case{"smit", "full_name", "", "", smith}, Case{"smit", "full_name", "", "active", smith},
                          Case{"john@exa", "email", "lib-1", "", smith}, Case{"john@exa", "email", "lib-2", "", {}}}) {
        MemberListFilters filters;
        filters.search = c.search;
        filters.searchField = c.field;
        filters.libraryId = c.library;
        filters.status = c.status;
        const bool fullText = std::string(c.field).empty();
        for (const bool count : {false, true}) {
            const std::string plan = memberListPlan(filters, count, fullText);
            EXPECT_TRUE(byId(plan)) << c.search << " " << c.field << " " << c.library << " " << c.status
                                    << (count ? " count\n" : " page\n") << plan;
        }
        EXPECT_EQ(nameSet(filters), c.found) << c.search << " " << c.field << " " << c.library;
    }
}

// A needle that one member in eight shares takes the members' own indexes: the page walks the
// sort index and the count reads the covering search-text index. Rows, order and totals stay
// those of the full-text route, in every order, page, filter, match mode and library scope.
TEST_F(MemberListTest, ACommonNeedleWalksTheSortIndexAndKeepsTheFullTextRoutesRows) {
    if (!hasFts()) GTEST_SKIP() << "engine without FTS5";
    // 2,400 more members, the "Nadia"s only in the later part of the creation order; a third in
    // the branch; another organization full of "Nadia"s.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
         "INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
         "full_name, email, status, created_at, search_index) SELECT 'gen-' || i, CASE WHEN i > 2400 THEN 'org-2' "
         "ELSE 'org-1' END, 'gen-user-' || i, 'G-' || i, 'type-stu', CASE i % 2 WHEN 0 THEN 'plan-1' ELSE 'plan-2' "
         "END, name, 'g' || i || '@example.org', CASE WHEN i % 5 = 0 THEN 'blocked' ELSE 'active' END, "
         "'2025-03-' || printf('%02d', i % 28 + 1) || 'T10:00:00.000Z', LOWER(name || ' g' || i || "
         "'@example.org') FROM (SELECT i, CASE WHEN (i > 1500 AND i % 4 = 0) OR i > 2400 THEN 'Nadia Gen ' || i "
         "ELSE 'Omar Gen ' || i END AS name FROM n)");
    exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'gen-link-' || id, tenant_id, "
         "id, CASE WHEN tenant_id = 'org-2' THEN 'lib-x' WHEN CAST(SUBSTR(id, 5) AS INTEGER) % 3 = 0 THEN 'lib-2' "
         "ELSE 'lib-1' END FROM members WHERE id LIKE 'gen-%'");
    // Links no count may follow: to members that are gone, and a "Nadia" of org-1 linked to the
    // branch in a row of another organization.
    exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES ('ghost-link-1', 'org-1', "
         "'ghost-1', 'lib-1'), ('ghost-link-2', 'org-1', 'ghost-2', 'lib-2'), ('foreign-link', 'org-2', 'gen-1600', "
         "'lib-2')");
    exec("DELETE FROM member_search_fts");
    exec("DELETE FROM member_search_fts_keys");
    members().forgetPreparedMemberSearch();
    MemberListFilters common;
    common.search = "nadia";
    ASSERT_EQ(members().countMemberRows(std::nullopt, common), 225);

    auto onConnection = [&](auto&& work) {
        return store().withConnection([&](sqlite::Connection& db) {
            members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
            return work(scope);
        });
    };
    auto isCommon = [&](const std::string& search) {
        MemberListFilters filters;
        filters.search = search;
        return onConnection([&](members::MemberScope& scope) {
            return members::memberSearchNeedleIsCommon(scope.db, scope.organization, filters);
        });
    };
    EXPECT_TRUE(isCommon("nadia"));
    EXPECT_TRUE(isCommon("NADIA gen"));
    EXPECT_FALSE(isCommon("john smith"));
    EXPECT_FALSE(isCommon("ad"));

    auto ids = [&](const MemberListFilters& filters, const MemberListPage& page, bool fullText) {
        return onConnection([&](members::MemberScope& scope) {
            const auto statement = members::memberRowsStatement(scope, filters, page, fullText, !fullText);
            std::vector<std::string> found;
            for (const auto& row : scope.db.query(statement.text, statement.args)) found.push_back(row.at("id").get<std::string>());
            return found;
        });
    };
    auto total = [&](const MemberListFilters& filters, bool fullText) {
        return onConnection([&](members::MemberScope& scope) {
            const auto statement = members::memberCountStatement(scope, filters, fullText);
            return scope.db.queryOne(statement.text, statement.args)->at("count").get<long long>();
        });
    };
    std::vector<MemberListFilters> variants(6, common);
    variants[1].status = "blocked";
    variants[2].libraryId = "lib-2";
    variants[3].searchMatch = "starts_with";
    variants[4].search = "nadia gen 2";
    variants[5].membershipPlanId = "plan-2";
    const std::vector<MemberListPage> pages = {{.limit = 25},
                                               {.sortAsc = false, .limit = 25},
                                               {.limit = 25, .offset = 200},
                                               {.sortKey = "full_name", .sortAsc = false, .limit = 10},
                                               {.sortKey = "membership_plan", .limit = 10, .offset = 5}};
    for (const bool limitedStaff : {false, true}) {
        if (limitedStaff) signInRestricted({"members.view"}, {"lib-1"});
        for (std::size_t v = 0; v < variants.size(); ++v) {
            if (limitedStaff && v == 2) continue;
            const long long expectedTotal = total(variants[v], true);
            EXPECT_EQ(total(variants[v], false), expectedTotal) << "variant " << v << ", limited " << limitedStaff;
            EXPECT_EQ(members().countMemberRows(std::nullopt, variants[v]), expectedTotal) << "variant " << v;
            for (std::size_t p = 0; p < pages.size(); ++p) {
                const auto expected = ids(variants[v], pages[p], true);
                EXPECT_EQ(ids(variants[v], pages[p], false), expected) << "variant " << v << ", page " << p;
                if (p > 1) continue;
                // The list itself, by whichever route it takes.
                std::vector<std::string> listed;
                for (const auto& row : members().getMemberRows(std::nullopt, variants[v], pages[p])) {
                    listed.push_back(row["id"].get<std::string>());
                }
                EXPECT_EQ(listed, expected) << "variant " << v << ", page " << p << ", limited " << limitedStaff;
            }
        }
    }
    signInOrgAdmin();
    EXPECT_EQ(total(common, false), 225);

    // A library that the member tally shows to hold every member is counted by the walk alone. A
    // link to a member that is gone proves nothing, nor does a member's link kept under another
    // organization: until that link is the member's own, the links are probed.
    exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'all-' || id, CASE id WHEN "
         "'gen-1604' THEN 'org-2' ELSE tenant_id END, id, 'lib-all' FROM members WHERE tenant_id = 'org-1' UNION ALL "
         "SELECT 'all-ghost', 'org-1', 'ghost-3', 'lib-all'");
    store().executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
    MemberListFilters everywhere = common;
    everywhere.libraryId = "lib-all";
    const auto countProbesLinks = [&] {
        return onConnection([&](members::MemberScope& scope) {
            const auto statement = members::memberCountStatement(scope, everywhere, false);
            std::string text;
            for (const auto& step : scope.db.query("EXPLAIN QUERY PLAN " + statement.text, statement.args)) {
                text += step.value("detail", std::string()) + "\n";
            }
            return text.find("member_libraries") != std::string::npos;
        });
    };
    EXPECT_EQ(total(everywhere, false), 224);
    EXPECT_EQ(total(everywhere, true), 224);
    EXPECT_TRUE(countProbesLinks());
    exec("UPDATE member_libraries SET tenant_id = 'org-1' WHERE id = 'all-gen-1604'");
    EXPECT_EQ(total(everywhere, false), 225);
    EXPECT_EQ(total(everywhere, true), 225);
    EXPECT_EQ(members().countMemberRows(std::nullopt, everywhere), 225);
    EXPECT_FALSE(countProbesLinks());

    // The page meets its rows in the creation order's index, newest first too, and tests their search
    // texts there without reading the members; the count reads search texts only.
    const std::string plans = onConnection([&](members::MemberScope& scope) {
        std::string text;
        for (const auto& statement : {members::memberRowsStatement(scope, common, {.limit = 25}, false, true),
                                      members::memberRowsStatement(scope, common, {.sortAsc = false, .limit = 25},
                                                                   false, true),
                                      members::memberCountStatement(scope, common, false)}) {
            for (const auto& step : scope.db.query("EXPLAIN QUERY PLAN " + statement.text, statement.args)) {
                text += step.value("detail", std::string()) + "\n";
            }
        }
        return text;
    });
    std::size_t walks = 0;
    for (auto at = plans.find("COVERING INDEX idx_members_tenant_created_search"); at != std::string::npos;
         at = plans.find("COVERING INDEX idx_members_tenant_created_search", at + 1)) {
        ++walks;
    }
    EXPECT_EQ(walks, 2u) << plans;
    EXPECT_NE(plans.find("COVERING INDEX idx_members_search_index"), std::string::npos) << plans;
    EXPECT_EQ(plans.find("SCAN m\n"), std::string::npos) << plans;
    EXPECT_EQ(plans.find("VIRTUAL TABLE"), std::string::npos) << plans;

    // Such a count is read in ranges of the search texts' index, each range along that index alone;
    // one from the full-text matches is one read.
    const std::string ranged = onConnection([&](members::MemberScope& scope) {
        std::string text;
        for (const auto& [filters, useFts, walksExpected] :
             {std::tuple{common, false, true}, std::tuple{everywhere, false, true}, std::tuple{common, true, false}}) {
            bool walks = !walksExpected;
            const auto statement = members::memberCountStatement(scope, filters, useFts, nullptr, &walks);
            EXPECT_EQ(walks, walksExpected);
            EXPECT_EQ(members::memberCountStepColumn(scope, filters, useFts, walks),
                      walksExpected ? std::optional<std::string>("search_index") : std::nullopt);
            if (!walksExpected) continue;
            auto args = statement.args;
            for (const sqlite::Value bound : {sqlite::Value(std::string("m")), sqlite::Value(std::int64_t{0}),
                                              sqlite::Value(std::string("m")), sqlite::Value(std::string("n"))}) {
                args.push_back(bound);
            }
            for (const auto& step : scope.db.query("EXPLAIN QUERY PLAN " + statement.text +
                                                       " AND m.search_index >= ? AND (? OR m.search_index > ?) AND "
                                                       "m.search_index <= ?",
                                                   args)) {
                text += step.value("detail", std::string()) + "\n";
            }
        }
        return text;
    });
    EXPECT_NE(ranged.find("idx_members_search_index (tenant_id=? AND search_index>? AND search_index<?)"),
              std::string::npos)
        << ranged;
    EXPECT_EQ(ranged.find("SCAN m\n"), std::string::npos) << ranged;
    EXPECT_EQ(members().countMemberRows(std::nullopt, common), 225);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
