#include "core/models/return_resolution.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

TEST(ReturnResolutionRequestTest, WireMapHoldsOnlyTheSetKeysInOrder) {
    ReturnResolutionRequest plain;
    plain.transactionId = "T-17";
    plain.idempotencyKey = " return-T-17 ";
    plain.paymentMethod = "   ";
    plain.reason = "";
    EXPECT_EQ(plain.toJson().dump(),
              R"({"transactionId":"T-17","condition":"ok","action":"return","idempotencyKey":"return-T-17"})");

    ReturnResolutionRequest full;
    full.transactionId = "T-1";
    full.condition = ReturnItemCondition::lost;
    full.action = ReturnResolutionAction::acceptReplacement;
    full.amount = 250;
    full.paymentMethod = " upi ";
    full.reference = " R-9 ";
    full.reason = " found a copy ";
    full.damageOutcome = DamagedCopyOutcome::available;
    full.replacementCopy = Json{{"barcode", "B-1"}};
    full.idempotencyKey = "k";
    full.metadata = Json{{"deskMode", "return"}};
    EXPECT_EQ(full.toJson().dump(),
              R"({"transactionId":"T-1","condition":"lost","action":"accept_replacement","amount":250,)"
              R"("paymentMethod":"upi","reference":"R-9","reason":"found a copy","damageOutcome":"available",)"
              R"("replacementCopy":{"barcode":"B-1"},"idempotencyKey":"k","metadata":{"deskMode":"return"}})");
}

TEST(ReturnResolutionRequestTest, EveryActionHasItsWireValue) {
    const std::vector<std::pair<ReturnResolutionAction, std::string>> cases = {
        {ReturnResolutionAction::returnItem, "return"},
        {ReturnResolutionAction::collectFine, "collect_fine"},
        {ReturnResolutionAction::collectItemCost, "collect_item_cost"},
        {ReturnResolutionAction::collectRepairCost, "collect_repair_cost"},
        {ReturnResolutionAction::waive, "waive"},
        {ReturnResolutionAction::adjustDeposit, "adjust_deposit"},
        {ReturnResolutionAction::adjustRepairCostDeposit, "adjust_repair_cost_deposit"},
        {ReturnResolutionAction::settledExternally, "settled_externally"},
        {ReturnResolutionAction::acceptReplacement, "accept_replacement"},
    };
    for (const auto& [action, wire] : cases) EXPECT_EQ(returnResolutionActionWireValue(action), wire);
    EXPECT_STREQ(damagedCopyOutcomeWireValue(DamagedCopyOutcome::underRepair), "under_repair");
}

TEST(ReturnResolutionServiceExceptionTest, CodeComesFromTheResultsCodeThenStatus) {
    struct Case {
        ServiceResult<NoData> result;
        std::string code;
        std::string text;
    };
    ServiceResult<NoData> coded;
    coded.errorCode = "LOAN_CHANGED";
    coded.statusCode = 409;
    ServiceResult<NoData> statusOnly;
    statusOnly.statusCode = 422;
    statusOnly.fieldErrors = {{"amount", {"x"}}, {"reason", {"y"}}};
    ServiceResult<NoData> expired;
    expired.errorCode = "SESSION_EXPIRED";
    const std::vector<Case> cases = {
        {coded, "LOAN_CHANGED", "ReturnResolutionServiceException(LOAN_CHANGED, status=409, fields=)"},
        {statusOnly, "HTTP_422", "ReturnResolutionServiceException(HTTP_422, status=422, fields=amount,reason)"},
        {expired, "SESSION_EXPIRED", "ReturnResolutionServiceException(SESSION_EXPIRED, status=null, fields=)"},
        {ServiceResult<NoData>{}, "RETURN_RESOLUTION_FAILED",
         "ReturnResolutionServiceException(RETURN_RESOLUTION_FAILED, status=null, fields=)"},
    };
    for (const auto& c : cases) {
        const auto error = ReturnResolutionServiceException::fromResult(c.result);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.status(), c.result.statusCode);
        EXPECT_EQ(error.fieldErrors(), c.result.fieldErrors);
        EXPECT_STREQ(error.what(), c.text.c_str());
        EXPECT_FALSE(error.requiresExactRetry());
    }
}

TEST(ReturnResolutionServiceExceptionTest, RefreshIsCalledForByConflictsAndLoanFieldErrors) {
    struct Case {
        std::optional<int> status;
        FieldErrors fields;
        bool refresh;
    };
    const std::vector<Case> cases = {
        {409, {}, true},
        {422, {{"items.0.amount", {"x"}}}, true},
        {422, {{"transactionId", {"x"}}}, true},
        {422, {{"idempotencyKey", {"x"}}}, true},
        {422, {{"Amount", {"x"}}}, false},
        {422, {{"reason", {"x"}}}, false},
        {400, {{"amount", {"x"}}}, false},
        {std::nullopt, {{"amount", {"x"}}}, false},
    };
    for (const auto& c : cases) {
        const ReturnResolutionServiceException error("C", c.status, c.fields, std::nullopt);
        EXPECT_EQ(error.shouldRefresh(), c.refresh) << error.what();
    }
    const ReturnResolutionServiceException base("C", 409, {}, "m");
    const auto retried = base.withRefreshedContext(Json{{"id", "T"}}).requiringExactRetry();
    EXPECT_TRUE(retried.requiresExactRetry());
    EXPECT_EQ(retried.refreshedContext(), Json({{"id", "T"}}));
    EXPECT_EQ(retried.message(), "m");
    EXPECT_EQ(retried.status(), 409);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
