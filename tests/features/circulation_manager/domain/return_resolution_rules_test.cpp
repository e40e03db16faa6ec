#include "features/circulation_manager/domain/return_resolution_rules.h"

#include <gtest/gtest.h>

#include "core/domain/circulation/circulation_amounts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Action = ReturnResolutionAction;
using Actions = std::vector<Action>;

TEST(ReturnResolutionRulesTest, PermittedActionsFollowTheConditionAndTheThreeFlags) {
    struct Case {
        bool replacement, collect, override_;
        ReturnItemCondition condition;
        Actions expected;
    };
    const Case cases[] = {
        {true, true, true, ReturnItemCondition::ok,
         {Action::collectFine, Action::waive, Action::adjustDeposit, Action::settledExternally}},
        {true, true, true, ReturnItemCondition::damaged,
         {Action::collectItemCost, Action::collectRepairCost, Action::acceptReplacement, Action::waive,
          Action::adjustDeposit, Action::adjustRepairCostDeposit, Action::settledExternally}},
        {true, false, false, ReturnItemCondition::lost, {Action::acceptReplacement}},
        {false, false, true, ReturnItemCondition::lost, {Action::waive, Action::adjustDeposit, Action::settledExternally}},
        {false, true, false, ReturnItemCondition::damaged, {Action::collectItemCost, Action::collectRepairCost}},
        {true, false, false, ReturnItemCondition::ok, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(permittedReturnResolutionActions(c.replacement, c.collect, c.override_, c.condition), c.expected)
            << returnItemConditionName(c.condition) << c.replacement << c.collect << c.override_;
    }
    for (const auto condition : {ReturnItemCondition::ok, ReturnItemCondition::lost, ReturnItemCondition::damaged}) {
        EXPECT_TRUE(permittedReturnResolutionActions(false, false, false, condition).empty());
    }
}

TEST(ReturnResolutionRulesTest, TransactionIdAndRetryKeyOfARow) {
    struct Case {
        const char* row;
        const char* transactionId;
        const char* key;
    };
    const Case cases[] = {
        {R"({"id": " 42 "})", "42", "return-42"},
        {R"({"id": 42})", "42", "return-42"},
        {R"({"activeTransactionId": "T-17", "id": "other"})", "T-17", "return-T-17"},
        {R"({"activeTransactionId": null, "activeLoanTransactionId": "L1"})", "L1", "return-L1"},
        // A present empty value does not fall through to the next name.
        {R"({"activeTransactionId": "", "id": "X"})", "", ""},
        {R"({"id": "T1", "returnResolutionIdempotencyKey": "  own-key "})", "T1", "own-key"},
        {R"({"returnResolutionIdempotencyKey": "  "})", "", ""},
        {R"({})", "", ""},
    };
    for (const Case& c : cases) {
        const Json row = Json::parse(c.row);
        EXPECT_EQ(returnRowTransactionId(row), c.transactionId) << c.row;
        EXPECT_EQ(returnResolutionIdempotencyKey(row), c.key) << c.row;
    }
}

TEST(ReturnResolutionRulesTest, PlainReturnSendsOnlyTheCheckInFields) {
    const Json row = Json::parse(R"({"id": "T9", "fineAmountDue": "0", "copyId": "C1"})");
    const Json metadata = Json::parse(R"({"deskMode": "return"})");
    EXPECT_EQ(plainReturnRequest(row, metadata).toJson(),
              Json::parse(R"({"transactionId": "T9", "condition": "ok", "action": "return",
                              "idempotencyKey": "return-T9", "metadata": {"deskMode": "return"}})"));
    EXPECT_FALSE(plainReturnRequest(row, Json::object()).toJson().contains("metadata"));
}

TEST(ReturnResolutionRulesTest, WithReplacementCopyKeepsEveryOtherFieldAndTheKey) {
    ReturnResolutionRequest request;
    request.transactionId = "T1";
    request.condition = ReturnItemCondition::lost;
    request.action = Action::acceptReplacement;
    request.reason = "found a copy";
    request.idempotencyKey = "return-T1";
    request.replacementCopy = Json{{"accessionNumber", "A-1"}};
    const auto next = request.withReplacementCopy(Json{{"accessionNumber", "A-2"}});
    EXPECT_EQ((*next.replacementCopy)["accessionNumber"], "A-2");
    Json expected = request.toJson();
    expected["replacementCopy"] = Json{{"accessionNumber", "A-2"}};
    EXPECT_EQ(next.toJson(), expected);
}

TEST(ReturnResolutionRulesTest, FineDueAndConditionReadLikeTheDesk) {
    EXPECT_EQ(returnRowFineDueMinor(Json::parse(R"({"fineAmountDue": 12.5})")), 1250);
    EXPECT_EQ(returnRowFineDueMinor(Json::parse(R"({"fineAmountDue": "12.50"})")), 1250);
    EXPECT_EQ(returnRowFineDueMinor(Json::parse(R"({"fineAmountDue": "n/a"})")), 0);
    EXPECT_EQ(returnRowFineDueMinor(Json::parse(R"({})")), 0);
    EXPECT_EQ(returnItemConditionFromText("damaged"), ReturnItemCondition::damaged);
    EXPECT_EQ(returnItemConditionFromText("lost"), ReturnItemCondition::lost);
    EXPECT_EQ(returnItemConditionFromText("LOST"), ReturnItemCondition::ok);
}

TEST(CirculationAmountsTest, TypedAndStoredAmountsBecomeExactMinorUnits) {
    namespace amounts = circulation_amounts;
    EXPECT_EQ(amounts::keepAmountPrefix("12.345"), "12.34");
    EXPECT_EQ(amounts::keepAmountPrefix("12a5"), "12");
    EXPECT_EQ(amounts::keepAmountPrefix("1.2.3"), "1.2");
    EXPECT_EQ(amounts::keepAmountPrefix("abc"), "");
    EXPECT_EQ(amounts::parseMinorUnits("0.1"), 10);
    EXPECT_EQ(amounts::parseMinorUnits("0.29"), 29);  // 0.29 * 100 is 28.999... in floating point
    EXPECT_EQ(amounts::parseMinorUnits(" 35 "), 3500);
    EXPECT_EQ(amounts::parseMinorUnits("12.345"), 1235);
    EXPECT_EQ(amounts::parseMinorUnits("-3.5"), -350);
    EXPECT_EQ(amounts::parseMinorUnits(""), std::nullopt);
    EXPECT_EQ(amounts::parseMinorUnits("."), std::nullopt);
    EXPECT_EQ(amounts::parseMinorUnits("1e3"), std::nullopt);
    EXPECT_EQ(amounts::parseMinorUnits("99999999999999999999"), std::nullopt);
    EXPECT_EQ(amounts::minorUnitsOf(Json(7)), 700);
    EXPECT_EQ(amounts::minorUnitsOf(Json(true)), std::nullopt);
    EXPECT_EQ(amounts::formatMinorUnits(1250), "12.50");
    EXPECT_EQ(amounts::formatMinorUnits(-5), "-0.05");
    EXPECT_EQ(amounts::formatMinorUnitsShort(1250), "12.5");
    EXPECT_EQ(amounts::formatMinorUnitsShort(0), "0");
    EXPECT_EQ(amounts::formatMinorUnitsShort(1000), "10");
    EXPECT_EQ(amounts::majorUnitsJson(1234).dump(), "12.34");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
