#include "features/circulation_manager/presentation/return_resolution_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <atomic>
#include <mutex>

#include "features/circulation_manager/presentation/lost_item_resolution_dialog.h"
#include "features/circulation_manager/presentation/renewal_fine_resolution_dialog.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Action = ReturnResolutionAction;

// Records what the dialog submitted; fails while `failWith` is set.
struct SubmitRecorder {
    std::mutex mutex;
    std::vector<Json> sent;
    std::function<void()> failWith;

    ReturnResolutionSubmitOperation operation() {
        return [this](ReturnResolutionRequest& request) {
            std::function<void()> fail;
            {
                std::lock_guard lock(mutex);
                sent.push_back(request.toJson());
                fail = failWith;
            }
            if (fail) fail();
        };
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return sent.size();
    }
};

ReturnResolutionDialogInputs inputsFor(ReturnItemCondition condition, const char* row, bool collect = true,
                                       bool override_ = true, bool replace = true) {
    ReturnResolutionDialogInputs inputs;
    inputs.row = Json::parse(row);
    inputs.transactionId = "T1";
    inputs.condition = condition;
    inputs.retryKey = "return-T1";
    inputs.mayCollect = collect;
    inputs.mayOverride = override_;
    inputs.mayAddReplacementCopy = replace;
    return inputs;
}

class CirculationDialogsTest : public testing::UiStateFixture {};

}  // namespace

TEST_F(CirculationDialogsTest, OpensOnTheConditionsActionWithItsAmount) {
    SubmitRecorder recorder;
    ReturnResolutionDialog lost(inputsFor(ReturnItemCondition::lost, R"({"replacementCostSuggestion": 35})"),
                                recorder.operation());
    EXPECT_EQ(lost.action(), Action::collectItemCost);
    EXPECT_EQ(lost.amountField()->text(), "35.00");
    EXPECT_FALSE(lost.amountField()->isReadOnly());

    ReturnResolutionDialog damaged(inputsFor(ReturnItemCondition::damaged, R"({"replacementCostSuggestion": "8.5"})"),
                                   recorder.operation());
    EXPECT_EQ(damaged.action(), Action::collectRepairCost);
    EXPECT_EQ(damaged.amountField()->text(), "8.50");

    ReturnResolutionDialog fine(inputsFor(ReturnItemCondition::ok, R"({"fineAmountDue": 5})"), recorder.operation());
    EXPECT_EQ(fine.action(), Action::collectFine);
    EXPECT_EQ(fine.amountField()->text(), "5.00");
    EXPECT_TRUE(fine.amountField()->isReadOnly());

    ReturnResolutionDialog overrideOnly(
        inputsFor(ReturnItemCondition::lost, R"({"replacementCostSuggestion": 35})", false, true, false),
        recorder.operation());
    EXPECT_EQ(overrideOnly.action(), Action::waive);
    EXPECT_EQ(overrideOnly.actions(), (std::vector<Action>{Action::waive, Action::adjustDeposit, Action::settledExternally}));
}

TEST_F(CirculationDialogsTest, AmountInputAndValidationStopTheSubmit) {
    SubmitRecorder recorder;
    ReturnResolutionDialog dialog(
        inputsFor(ReturnItemCondition::lost, R"({"replacementCostSuggestion": 35, "securityDepositBalance": 10})"),
        recorder.operation());
    dialog.amountField()->setText("12.345");
    EXPECT_EQ(dialog.amountField()->text(), "12.34");
    dialog.amountField()->setText("12a");
    EXPECT_EQ(dialog.amountField()->text(), "12");

    dialog.selectAction(Action::adjustDeposit);
    EXPECT_EQ(dialog.fieldMessage("amount"), "The security deposit balance is insufficient.");
    dialog.submit();
    testing::processEventsFor(50);
    EXPECT_EQ(recorder.count(), 0u);

    dialog.amountField()->clear();
    dialog.submit();
    EXPECT_EQ(dialog.fieldMessage("amount"), "Enter a positive replacement cost or overdue fine.");

    dialog.selectAction(Action::settledExternally);
    dialog.amountField()->setText("10");
    dialog.reasonField()->setPlainText("paid at branch");
    dialog.submit();
    EXPECT_EQ(dialog.fieldMessage("reference"), "Reference is required for an external settlement.");
    dialog.referenceField()->setText("RCPT-7");
    dialog.selectAction(Action::waive);
    dialog.reasonField()->clear();
    dialog.submit();
    EXPECT_EQ(dialog.fieldMessage("reason"), "A reason is required.");
    testing::processEventsFor(50);
    EXPECT_EQ(recorder.count(), 0u);

    dialog.reasonField()->setPlainText("goodwill");
    dialog.submit();
    ASSERT_TRUE(testing::processEventsUntil([&] { return dialog.result().has_value(); }));
    const Json sent = recorder.sent.at(0);
    EXPECT_EQ(sent["action"], "waive");
    EXPECT_EQ(sent["amount"], 10.0);
    EXPECT_EQ(sent["reference"], "RCPT-7");  // left behind by the earlier action, still sent
    EXPECT_FALSE(sent.contains("paymentMethod"));
}

TEST_F(CirculationDialogsTest, DepositAdjustmentWithinTheBalanceGoesOut) {
    SubmitRecorder recorder;
    ReturnResolutionDialog dialog(
        inputsFor(ReturnItemCondition::damaged, R"({"replacementCostSuggestion": 10, "securityDepositBalance": 10})"),
        recorder.operation());
    dialog.selectAction(Action::adjustDeposit);
    dialog.submit();
    ASSERT_TRUE(testing::processEventsUntil([&] { return dialog.result().has_value(); }));
    EXPECT_EQ(recorder.sent.at(0)["damageOutcome"], "under_repair");
    EXPECT_EQ(recorder.sent.at(0)["amount"], 10.0);
}

TEST_F(CirculationDialogsTest, AnUncertainOutcomeLocksTheFormUntilTheExactRetry) {
    SubmitRecorder recorder;
    recorder.failWith = [] {
        throw ReturnResolutionServiceException("RETURN_RESOLUTION_FAILED", std::nullopt, {}, "timed out")
            .requiringExactRetry();
    };
    ReturnResolutionDialog dialog(inputsFor(ReturnItemCondition::ok, R"({"fineAmountDue": 5})"), recorder.operation());
    dialog.submit();
    ASSERT_TRUE(testing::processEventsUntil([&] { return !dialog.isBusy() && dialog.isLocked(); }));
    EXPECT_EQ(dialog.primaryButton()->text(), "Retry");
    EXPECT_EQ(dialog.errorText(), "Unable to resolve this return.");

    {
        std::lock_guard lock(recorder.mutex);
        recorder.failWith = nullptr;
    }
    dialog.primaryButton()->click();
    ASSERT_TRUE(testing::processEventsUntil([&] { return dialog.result().has_value(); }));
    EXPECT_EQ(recorder.sent.at(1), recorder.sent.at(0));
    EXPECT_EQ(recorder.sent.at(1)["idempotencyKey"], "return-T1");
}

TEST_F(CirculationDialogsTest, RefusalsMarkFieldsAndTakeTheRefreshedFine) {
    SubmitRecorder recorder;
    recorder.failWith = [] {
        throw ReturnResolutionServiceException("HTTP_422", 422, {{"payment.amount", {"stale"}}}, "stale")
            .withRefreshedContext(Json{{"fineAmountDue", 7}});
    };
    ReturnResolutionDialog dialog(inputsFor(ReturnItemCondition::ok, R"({"fineAmountDue": 5})"), recorder.operation());
    dialog.submit();
    ASSERT_TRUE(testing::processEventsUntil([&] { return !dialog.errorText().isEmpty(); }));
    EXPECT_EQ(dialog.fieldMessage("amount"), "Unable to resolve this return.");
    EXPECT_EQ(dialog.amountField()->text(), "7.00");
    EXPECT_EQ(dialog.row()["fineAmountDue"], 7);
    EXPECT_FALSE(dialog.isLocked());
    EXPECT_EQ(dialog.primaryButton()->text(), "Continue");
}

TEST_F(CirculationDialogsTest, LostItemDialogValidatesAmountsAndSendsMinorUnits) {
    std::atomic<int> calls{0};
    Json sent;
    LostItemResolutionInputs inputs{"collected", std::nullopt, 1250, "INR", "ACC-1", "Asha"};
    LostItemResolutionDialog dialog(inputs, [&](const Json& values) {
        sent = values;
        ++calls;
    });
    EXPECT_EQ(dialog.replacementField()->text(), "");
    EXPECT_EQ(dialog.fineField()->text(), "12.5");
    EXPECT_FALSE(dialog.isValid());
    dialog.replacementField()->setText("0.1");
    EXPECT_FALSE(dialog.isValid());  // no payment method yet
    dialog.selectPaymentMethod("upi");
    EXPECT_TRUE(dialog.isValid());
    EXPECT_EQ(dialog.totalLine()->text(), "Total: INR 12.60");
    dialog.replacementField()->setText("1000000000");
    EXPECT_FALSE(dialog.submitButton()->isEnabled());

    dialog.replacementField()->setText("0.29");
    dialog.submit();
    ASSERT_TRUE(testing::processEventsUntil([&] { return calls == 1; }));
    EXPECT_EQ(sent, Json::parse(R"({"replacementCostMinor": 29, "overdueFineMinor": 1250, "paymentMethod": "upi"})"));

    LostItemResolutionDialog waived({"waived", 0, 0, "INR", "-", "-"}, [](const Json&) {});
    EXPECT_EQ(waived.fineField()->text(), "0");
    EXPECT_FALSE(waived.isValid());
    waived.reasonField()->setPlainText("found damaged beyond use");
    EXPECT_TRUE(waived.isValid());

    LostItemResolutionDialog settled({"settled_externally", 0, 0, "INR", "-", "-"}, [](const Json&) {});
    settled.submit();
    EXPECT_EQ(settled.amountsMessage(), "Enter a positive replacement cost or overdue fine.");

    bool asked = false;
    settled.confirmDiscard = [&] {
        asked = true;
        return false;
    };
    settled.cancel();
    EXPECT_FALSE(asked);  // nothing typed yet
    settled.referenceField()->setText("R-1");
    settled.cancel();
    EXPECT_TRUE(asked);
}

TEST_F(CirculationDialogsTest, RenewalFineDialogAnswers) {
    const Json row = Json::parse(R"({"fineCurrency": "usd", "fineAmountDue": "x", "title": "Dune"})");
    RenewalFineResolutionDialog middle(row, 1, 3);
    EXPECT_EQ(middle.confirmButton()->text(), "Continue");
    EXPECT_EQ(middle.fineLine()->text(), "Fine : USD 0.00");
    RenewalFineResolutionDialog last(Json::object(), 2, 3);
    EXPECT_EQ(last.confirmButton()->text(), "Renew selected");
    EXPECT_EQ(last.fineLine()->text(), "Fine : INR 0.00");

    last.submit();
    ASSERT_TRUE(last.answer());
    EXPECT_EQ(*last.answer(), Json::parse(R"({"action": "collect_fine", "paymentMethod": "cash"})"));

    RenewalFineResolutionDialog waive(row, 0, 1);
    waive.selectAction("settled_externally");
    waive.referenceField()->setText("BANK-1");
    waive.selectAction("waive");
    waive.reasonField()->setPlainText("   ");
    waive.submit();
    EXPECT_FALSE(waive.answer());
    EXPECT_EQ(waive.fieldMessage("reason"), "A reason is required.");
    waive.reasonField()->setPlainText("first offence");
    waive.submit();
    ASSERT_TRUE(waive.answer());
    EXPECT_EQ(*waive.answer(), Json::parse(R"({"action": "waive", "reference": "BANK-1", "reason": "first offence"})"));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
