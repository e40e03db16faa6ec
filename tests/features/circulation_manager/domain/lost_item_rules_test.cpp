#include "features/circulation_manager/domain/lost_item_rules.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace lost_item_rules;

LostItemEntry lostEntry(const char* resolution, const char* replacement, const char* fine) {
    LostItemEntry entry;
    entry.resolution = resolution;
    entry.replacementText = replacement;
    entry.fineText = fine;
    return entry;
}

}  // namespace

TEST(LostItemRulesTest, EntriesAreValidOnlyWithinTheAmountAndDetailRules) {
    LostItemEntry waived = lostEntry("waived", "0", "0");
    EXPECT_FALSE(lostEntryValid(waived));  // a reason is required
    waived.reason = "  Damaged in flood ";
    EXPECT_TRUE(lostEntryValid(waived));

    LostItemEntry settled = lostEntry("settled_externally", "0", "0");
    settled.reason = "Paid at office";
    settled.reference = "R-1";
    EXPECT_FALSE(lostEntryValid(settled));
    settled.fineText = "0.50";
    EXPECT_TRUE(lostEntryValid(settled));
    settled.reference = "   ";
    EXPECT_FALSE(lostEntryValid(settled));

    LostItemEntry collected = lostEntry("collected", "0", "0");
    collected.paymentMethod = "cash";
    EXPECT_FALSE(lostEntryValid(collected));
    collected.replacementText = "999999999.99";
    EXPECT_TRUE(lostEntryValid(collected));
    collected.replacementText = "1000000000";
    EXPECT_FALSE(lostEntryValid(collected));
    collected.replacementText = "";
    EXPECT_FALSE(lostEntryValid(collected));
    collected.replacementText = "12";
    collected.paymentMethod.reset();
    EXPECT_FALSE(lostEntryValid(collected));

    EXPECT_TRUE(lostAmountFieldRefused("-1"));
    EXPECT_TRUE(lostAmountFieldRefused("x"));
    EXPECT_FALSE(lostAmountFieldRefused(" 0 "));
    EXPECT_EQ(lostTotalMinor(lostEntry("waived", "12.5", "")), 1250);
}

TEST(LostItemRulesTest, ARetryReusesItsKeyUntilTheSameValuesSucceed) {
    LostItemRetryKeys keys("T7");
    const Json first = Json{{"replacementCostMinor", 1200}, {"overdueFineMinor", 0}, {"paymentMethod", "cash"}};
    const std::string key = keys.keyFor(first, 111);
    EXPECT_EQ(key, "lost-T7-111");
    // The first attempt failed (or its answer was lost): the same values go again with the same key.
    EXPECT_EQ(keys.keyFor(first, 222), key);
    // Changed values are another request.
    Json changed = first;
    changed["paymentMethod"] = "card";
    EXPECT_EQ(keys.keyFor(changed, 333), "lost-T7-333");
    keys.succeeded();
    EXPECT_EQ(keys.keyFor(changed, 444), "lost-T7-444");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
