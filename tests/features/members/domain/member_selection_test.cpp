#include <gtest/gtest.h>

#include "features/members/domain/member_selection.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// A query of `total` members "m1".."m<total>" read a page at a time; counts the reads.
struct SelectionQueryFake {
    long long total = 0;
    int requests = 0;

    MemberQueryPage page(long long number, long long perPage) {
        ++requests;
        MemberQueryPage answer;
        answer.total = total;
        for (long long i = (number - 1) * perPage + 1; i <= std::min(total, number * perPage); ++i) {
            Member member;
            member.id = "m" + std::to_string(i);
            answer.members.push_back(member);
        }
        return answer;
    }
    MemberQueryPageFetch fetch() {
        return [this](long long number, long long perPage) { return page(number, perPage); };
    }
};

std::vector<std::string> selectionIdsOf(const std::vector<Member>& members) {
    std::vector<std::string> ids;
    for (const auto& member : members) ids.push_back(member.id);
    return ids;
}

TEST(MemberSelectionTest, PagingKeepsTicksAndAllFilteredCountsExclusions) {
    MemberSelection selection;
    selection.togglePage({"m1", "m2", "m3"});  // page 1
    selection.toggle("m60");                    // page 3
    EXPECT_TRUE(selection.isSelected("m1"));
    EXPECT_TRUE(selection.isSelected("m60"));
    EXPECT_EQ(selection.selectedCount(120), 4);
    selection.togglePage({"m1", "m2", "m3"});
    EXPECT_EQ(selection.selectedCount(120), 1);

    selection.selectAllFiltered();
    selection.toggle("m4");
    selection.toggle("m5");
    EXPECT_EQ(selection.excludedCount(), 2u);
    EXPECT_EQ(selection.selectedCount(120), 118);
    EXPECT_FALSE(selection.isSelected("m4"));
    EXPECT_TRUE(selection.isSelected("m6"));
    EXPECT_FALSE(selection.isPageSelected({"m4", "m6"}));

    // A page with an exclusion gets its exclusions lifted; then the whole page is excluded.
    selection.togglePage({"m4", "m6"});
    EXPECT_EQ(selection.excludedCount(), 1u);
    EXPECT_TRUE(selection.isPageSelected({"m4", "m6"}));
    selection.togglePage({"m4", "m6"});
    EXPECT_EQ(selection.excludedCount(), 3u);
    EXPECT_EQ(selection.selectedCount(2), 0);

    selection.clear();
    EXPECT_TRUE(selection.isEmpty());
}

TEST(MemberSelectionTest, AllFilteredLessFiveIsCollectedInThreeRequests) {
    SelectionQueryFake query{2345};
    MemberSelection selection;
    selection.selectAllFiltered();
    for (const char* id : {"m1", "m999", "m1000", "m1001", "m2345"}) selection.toggle(id);
    const auto members = collectSelectedMembers(selection, 2345, {}, query.fetch());
    EXPECT_EQ(members.size(), 2340u);
    EXPECT_EQ(query.requests, 3);
    EXPECT_EQ(members.front().id, "m2");
    EXPECT_EQ(members.back().id, "m2344");
}

TEST(MemberSelectionTest, SelectedIdsAreTakenFromThePageOrFromTheQuery) {
    SelectionQueryFake query{120};
    std::vector<Member> currentPage = query.page(1, 25).members;
    query.requests = 0;

    MemberSelection onPage;
    for (const char* id : {"m3", "m1", "m7"}) onPage.toggle(id);
    EXPECT_EQ(selectionIdsOf(collectSelectedMembers(onPage, 120, currentPage, query.fetch())),
              (std::vector<std::string>{"m1", "m3", "m7"}));
    EXPECT_EQ(query.requests, 0);

    MemberSelection acrossPages;  // pages 1 and 4 of 25 rows
    acrossPages.toggle("m2");
    acrossPages.toggle("m80");
    EXPECT_EQ(selectionIdsOf(collectSelectedMembers(acrossPages, 120, currentPage, query.fetch())),
              (std::vector<std::string>{"m2", "m80"}));
    EXPECT_EQ(query.requests, 1);

    MemberSelection gone;  // the member no longer matches the query
    gone.toggle("m999");
    EXPECT_TRUE(collectSelectedMembers(gone, 120, currentPage, query.fetch()).empty());
}

TEST(MemberSelectionTest, LargeSelectionsAreNotCutShort) {
    SelectionQueryFake query{12500};
    MemberSelection selection;
    selection.selectAllFiltered();
    EXPECT_EQ(collectSelectedMembers(selection, 12500, {}, query.fetch()).size(), 12500u);
    EXPECT_EQ(query.requests, 13);
}

TEST(MemberSelectionTest, BatchesNameTheTickedIdsOrTheFiltersLessExclusions) {
    const nlohmann::ordered_json filters{{"status", "active"}};
    MemberSelection selection;
    selection.toggle("m2");
    const auto ticked = memberBatchScope(selection, filters);
    EXPECT_EQ(ticked.sourceMode, "selected");
    EXPECT_EQ(ticked.memberIds, (std::vector<std::string>{"m2"}));
    EXPECT_TRUE(ticked.filters.empty());

    selection.selectAllFiltered();
    selection.toggle("m9");
    const auto filtered = memberBatchScope(selection, filters);
    EXPECT_EQ(filtered.sourceMode, "filtered");
    EXPECT_TRUE(filtered.memberIds.empty());
    EXPECT_EQ(filtered.excludeMemberIds, (std::vector<std::string>{"m9"}));
    EXPECT_EQ(filtered.filters, filters);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
