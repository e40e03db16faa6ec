#include "features/members/domain/member_list_query.h"

#include <tuple>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(MemberListQueryTest, AFreshPageAsksForTheFirstPageOldestFirstWithLookups) {
    const MemberListQueryState state;
    const MemberListQuery query = state.listQuery({}, std::nullopt, true);
    EXPECT_TRUE(query.includeSupport);
    EXPECT_EQ(query.page, 1);
    EXPECT_EQ(query.perPage, 25);
    EXPECT_EQ(query.sortKey, "created_at");
    EXPECT_TRUE(query.sortAsc);
    EXPECT_EQ(query.libraryId, "all");
    EXPECT_EQ(query.status, "all");
    EXPECT_EQ(state.listQuery({}, std::string(" lib-2 "), false).libraryId, "lib-2");
}

TEST(MemberListQueryTest, AScannedCardSearchesTheMemberIdExactly) {
    MemberListQueryState state;
    state.page = 3;
    EXPECT_TRUE(state.applySearch(" 00012345 ", "library_card_number", "exact"));
    EXPECT_FALSE(state.applySearch("00012345", "library_card_number", "exact"));
    const MemberListQuery query = state.listQuery({}, std::nullopt, false);
    EXPECT_EQ(query.search, "00012345");
    EXPECT_EQ(query.searchField, "library_card_number");
    EXPECT_EQ(query.searchMatch, "exact");
    EXPECT_EQ(query.page, 1);
    EXPECT_TRUE(state.clearSearch());
    EXPECT_FALSE(state.clearSearch());
}

TEST(MemberListQueryTest, SortingFlipsTheSameColumnAndResetsAnother) {
    MemberListQueryState state;
    state.sortBy(2);
    EXPECT_TRUE(state.sortAscending);
    state.sortBy(2);
    EXPECT_FALSE(state.sortAscending);
    state.page = 4;
    state.sortBy(3);
    EXPECT_TRUE(state.sortAscending);
    EXPECT_EQ(state.page, 0);
    EXPECT_EQ(state.listQuery({}, std::nullopt, false).sortKey, "email");
    EXPECT_EQ(state.pageCount(0), 1);
    EXPECT_EQ(state.pageCount(51), 3);
}

TEST(MemberListQueryTest, BatchFiltersNameTheEffectiveLibrary) {
    MemberListQueryState state;
    state.memberTypeFilter = "t1";
    const auto filters = state.batchFilters(std::string("lib-1"));
    EXPECT_EQ(filters.dump(), R"({"search":"","search_field":"all","search_match":"contains","status":"all",)"
                              R"("member_type_id":"t1","membership_plan_id":"all","library_id":"lib-1","smart_list":"all"})");
}

TEST(MemberListQueryTest, TheHeaderCountGroupsDigitsAndFallsBackToTheTotal) {
    const std::vector<std::tuple<long long, long long, std::string>> cases{
        {0, 0, "0/0"}, {12, 0, "12/12"}, {1234, 10000, "1,234/10,000"}, {999, 1234567, "999/1,234,567"}};
    for (const auto& [total, overall, expected] : cases) EXPECT_EQ(memberTotalsText(total, overall), expected);
}

TEST(MemberListQueryTest, OnlyTheFourFiltersCount) {
    MemberListQueryState state;
    state.smartList = "missing_phone";
    state.appliedSearch = "Rahman";
    EXPECT_EQ(state.activeFilterCount(), 0);
    state.statusFilter = "expired";
    state.memberTypeFilter = "t1";
    EXPECT_EQ(state.activeFilterCount(), 2);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
