#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/member_type_module.h"
#include "core/database/sqlite/modules/members/member_list_query.h"
#include "core/database/sqlite/modules/members/member_page_in_ranges.h"
#include "core/database/sqlite/modules/members/member_search_name_swaps.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/utils/background_executor.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;
using members::MemberListFilters;
using members::MemberListPage;

// Seven Students (Reader 1 to 7) and a Teacher whose name holds "student"; three of the Students share one creation
// time (their order is the id's), the rest each have their own. The Students' type is renamed
// Pupil and its rewrite waits.
class MemberPageInRangesTest : public MemberStoreTest {
protected:
    MemberPageInRangesTest() : executor(std::make_shared<ManualBackgroundExecutor>()) {
        members().setBackgroundExecutor(executor);
        const std::string teacher = store()
                                        .memberTypes()
                                        .createMemberTypeRow({{"name", "Teacher"},
                                                              {"code", "TCH"},
                                                              {"default_password_hash", "bv_pwd_v1:typed"}})["id"]
                                        .get<std::string>();
        for (int i = 1; i <= 7; ++i) {
            create(memberPayload("Reader " + std::to_string(i), "s" + std::to_string(i) + "@example.org",
                                 "M-" + std::to_string(i)));
        }
        Json dora = memberPayload("Dora Student", "dora@example.org", "M-8");
        dora["member_type_id"] = teacher;
        dora["membership_plan_id"] = "plan-2";
        create(dora);
        executor->drain();
        // Creation times out of the order the rows were made in, with ties.
        const char* times[] = {"2025-03-01", "2025-01-01", "2025-02-01", "2025-02-01",
                               "2025-02-01", "2025-04-01", "2025-01-15", "2025-02-01"};
        for (int i = 0; i < 8; ++i) {
            exec("UPDATE members SET created_at = ? WHERE library_card_number = ?",
                 {std::string(times[i]) + "T00:00:00.000Z", "M-" + std::to_string(i + 1)});
        }
        store().memberTypes().updateMemberTypeRow(
            "type-stu", {{"name", "Pupil"}, {"code", "PUP"}, {"default_password_hash", "bv_pwd_v1:typed"}});
    }

    std::shared_ptr<ManualBackgroundExecutor> executor;

    // The page's ids read in one statement and range by range, `step` index entries a range.
    std::pair<std::vector<std::string>, std::vector<std::string>> pageBothWays(const std::string& needle,
                                                                                const MemberListPage& page,
                                                                                long long step) {
        MemberListFilters filters;
        filters.search = needle;
        return store().withConnection([&](sqlite::Connection& db) {
            members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
            members::MemberSearchNameSwaps swaps;
            members::searchThroughNameSwaps(scope, filters, swaps);
            EXPECT_NE(scope.nameSwaps, nullptr);
            std::vector<std::string> whole;
            const auto statement = members::memberRowsStatement(scope, filters, page, false, true);
            for (const auto& row : db.query(statement.text, statement.args)) whole.push_back(row["id"]);
            const auto where = members::memberPageInRangesWhere(scope, filters, page, true);
            EXPECT_TRUE(where.has_value());
            if (!where) return std::pair{whole, std::vector<std::string>{}};
            return std::pair{whole, members::memberPageIdsInRanges(store(), *where, kOrg, page, step)};
        });
    }
};

// Every page, in either direction and from any offset, is the one a single read gives, whatever
// the ranges' size: ranges that cut a run of equal creation times, that end where the page does,
// and one range holding the whole order.
TEST_F(MemberPageInRangesTest, APageReadInRangesIsTheOneReadInOneStatement) {
    const MemberListPage pages[] = {
        {.limit = 25},
        {.sortAsc = true, .limit = 2, .offset = 1},
        {.sortAsc = true, .limit = 3, .offset = 5},
        {.sortAsc = false, .limit = 3, .offset = 1},
        {.sortKey = "created_at", .sortAsc = false, .limit = 25},
        {.limit = 4, .offset = 40},
    };
    for (const char* needle : {"pupil", "student", "standard"}) {
        for (const auto& page : pages) {
            for (const long long step : {1LL, 2LL, 3LL, 100LL}) {
                const auto [whole, ranged] = pageBothWays(needle, page, step);
                EXPECT_EQ(ranged, whole) << needle << " limit " << page.limit << " offset " << page.offset << " asc "
                                         << page.sortAsc << " step " << step;
            }
        }
    }
    // The count in ranges of the same order agrees with the one read, with or without matches.
    for (const char* needle : {"pupil", "student", "standard"}) {
        MemberListFilters filters;
        filters.search = needle;
        store().withConnection([&](sqlite::Connection& db) {
            members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
            members::MemberSearchNameSwaps swaps;
            members::searchThroughNameSwaps(scope, filters, swaps);
            EXPECT_TRUE(members::memberCountInRangesApplies(scope, filters, false)) << needle;
            const auto statement = members::memberCountStatement(scope, filters, false);
            const long long whole = db.queryValue(statement.text, statement.args)->toJson().get<long long>();
            for (const long long step : {1LL, 3LL, 100LL}) {
                EXPECT_EQ(members::memberCountInRanges(store(), statement, kOrg, step), whole) << needle << " " << step;
            }
        });
    }
    EXPECT_EQ(members().countMemberRows(std::nullopt, [] {
        MemberListFilters filters;
        filters.search = "pupil";
        return filters;
    }()), 7);
    EXPECT_EQ(pageBothWays("pupil", {.limit = 25}, 2).second.size(), 7u);
    EXPECT_EQ(pageBothWays("student", {.limit = 25}, 2).second.size(), 1u);
}

// Only a page in the creation order of a search with swaps waiting is read in ranges, and only the
// count of a search of all fields on the pattern path without a library; a member without a
// creation time (which the ranges' bounds cannot order) keeps the page one read.
TEST_F(MemberPageInRangesTest, OnlyACommonNeedlesPageInTheCreationOrderIsReadInRanges) {
    MemberListFilters filters;
    filters.search = "pupil";
    const auto ranged = [&](const MemberListPage& page, bool common, bool withSwaps) {
        return store().withConnection([&](sqlite::Connection& db) {
            members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
            members::MemberSearchNameSwaps swaps;
            if (withSwaps) members::searchThroughNameSwaps(scope, filters, swaps);
            return members::memberPageInRangesWhere(scope, filters, page, common).has_value();
        });
    };
    EXPECT_TRUE(ranged({.limit = 25}, true, true));
    EXPECT_FALSE(ranged({.limit = 25}, false, true));
    EXPECT_FALSE(ranged({.limit = 25}, true, false));
    EXPECT_FALSE(ranged({}, true, true));
    EXPECT_FALSE(ranged({.sortKey = "full_name", .limit = 25}, true, true));
    EXPECT_FALSE(ranged({.limit = 25, .memberId = "x"}, true, true));
    EXPECT_FALSE(ranged({.limit = 5000}, true, true));
    // The count likewise, but not on the full-text path, for one field or within a library.
    const auto countRanged = [&](const MemberListFilters& asked, bool useFts) {
        return store().withConnection([&](sqlite::Connection& db) {
            members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
            members::MemberSearchNameSwaps swaps;
            members::searchThroughNameSwaps(scope, asked, swaps);
            return members::memberCountInRangesApplies(scope, asked, useFts);
        });
    };
    EXPECT_TRUE(countRanged(filters, false));
    EXPECT_FALSE(countRanged(filters, true));
    MemberListFilters oneField = filters;
    oneField.searchField = "full_name";
    EXPECT_FALSE(countRanged(oneField, false));
    MemberListFilters oneLibrary = filters;
    oneLibrary.libraryId = "lib-1";
    EXPECT_FALSE(countRanged(oneLibrary, false));
    exec("UPDATE members SET created_at = NULL WHERE library_card_number = 'M-3'");
    EXPECT_FALSE(ranged({.limit = 25}, true, true));
}


// Without statistics each range of the page and of the count is a walk of its own span of the
// creation index, the range's end found by the same index: no statement scans the members' table.
TEST_F(MemberPageInRangesTest, EachRangeWalksTheCreationIndexWithoutStatistics) {
    exec("DROP TABLE IF EXISTS sqlite_stat1");
    MemberListFilters filters;
    filters.search = "pupil";
    const std::string plans = store().withConnection([&](sqlite::Connection& db) {
        members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
        members::MemberSearchNameSwaps swaps;
        members::searchThroughNameSwaps(scope, filters, swaps);
        const auto where = members::memberPageInRangesWhere(scope, filters, {.limit = 25}, true);
        EXPECT_TRUE(where.has_value());
        if (!where) return std::string();
        std::vector<std::string> statements;
        sqlite3_trace_v2(
            db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* kept, void* statement, void*) {
                static_cast<std::vector<std::string>*>(kept)->push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
                return 0;
            },
            &statements);
        members::memberPageIdsInRanges(store(), *where, kOrg, {.limit = 25}, 3);
        members::memberCountInRanges(store(), members::memberCountStatement(scope, filters, false), kOrg, 3);
        sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
        std::string text;
        for (const auto& statement : statements) {
            if (statement.rfind("SELECT", 0) != 0 || statement.find("members m") == std::string::npos) continue;
            text += "-- " + statement + "\n";
            // The plan does not depend on the values; each placeholder gets a NULL.
            const sqlite::Params values(static_cast<std::size_t>(std::count(statement.begin(), statement.end(), '?')));
            std::string plan;
            for (const auto& step : db.query("EXPLAIN QUERY PLAN " + statement, values)) {
                plan += step.value("detail", std::string()) + "\n";
            }
            EXPECT_NE(plan.find("USING COVERING INDEX idx_members_tenant_created_search (tenant_id=?"), std::string::npos)
                << statement << "\n" << plan;
            text += plan;
        }
        return text;
    });
    EXPECT_NE(plans.find("(m.created_at, m.id) <= (?, ?)"), std::string::npos) << plans;
    EXPECT_NE(plans.find("SELECT COUNT(*)"), std::string::npos) << plans;
    EXPECT_NE(plans.find("USING COVERING INDEX idx_members_tenant_created_search (tenant_id=? AND (created_at,id)>(?,?)"),
              std::string::npos)
        << plans;
    EXPECT_EQ(plans.find("SCAN m"), std::string::npos) << plans;
    EXPECT_EQ(plans.find("TEMP B-TREE"), std::string::npos) << plans;
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
