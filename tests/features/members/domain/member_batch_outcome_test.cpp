#include <gtest/gtest.h>

#include "features/members/domain/member_batch_outcome.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

MemberBatchItemResult outcomeItem(const std::string& id, const std::string& status) {
    MemberBatchItemResult item;
    item.memberId = id;
    item.status = status;
    item.success = status == "success";
    return item;
}

TEST(MemberBatchOutcomeTest, EveryFailedAndSkippedMemberIsListedFirst) {
    MemberBatchResult result;
    for (int i = 1; i <= 60; ++i) result.results.push_back(outcomeItem("m" + std::to_string(i), "success"));
    result.results.push_back(outcomeItem("late-skip", "skipped"));
    result.results.push_back(outcomeItem("late-fail", "failed"));
    result.results.insert(result.results.begin() + 2, outcomeItem("early-fail", "failed"));
    const auto ordered = memberBatchResultsForReview(result);
    ASSERT_EQ(ordered.size(), 63u);
    EXPECT_EQ(ordered[0].memberId, "early-fail");
    EXPECT_EQ(ordered[1].memberId, "late-fail");
    EXPECT_EQ(ordered[2].memberId, "late-skip");
    EXPECT_EQ(ordered[3].memberId, "m1");
    EXPECT_EQ(ordered.back().memberId, "m60");
}

TEST(MemberBatchOutcomeTest, DeleteNeedsTheWordConfirmInAnyCase) {
    for (const char* typed : {"confirm", "CONFIRM", " Confirm "}) EXPECT_TRUE(memberBatchDeleteConfirmed(typed)) << typed;
    for (const char* typed : {"", "confirmed", "yes", "con firm"}) EXPECT_FALSE(memberBatchDeleteConfirmed(typed)) << typed;
}

TEST(MemberBatchOutcomeTest, ProgressStartsWithMovingPointsThenCountsUpToTheTotal) {
    MemberBatchProgressState state;
    const std::vector<std::string> dots{"Starting.", "Starting..", "Starting...", "Starting."};
    for (long long tick = 0; tick < 4; ++tick) {
        state.tick = tick;
        EXPECT_FALSE(state.determinate());
        EXPECT_EQ(state.countText("Starting"), dots[static_cast<std::size_t>(tick)]) << tick;
    }
    EXPECT_EQ(state.shownTotal(), 1);  // a total of 0 counts as 1
    state.total = 100;
    state.processed = 40;
    EXPECT_TRUE(state.determinate());
    EXPECT_DOUBLE_EQ(state.fraction(), 0.4);
    EXPECT_EQ(state.countText("Starting"), "40/100");
    state.processed = 120;  // a report beyond the total fills the bar
    EXPECT_DOUBLE_EQ(state.fraction(), 1.0);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
