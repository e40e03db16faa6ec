#include "core/widgets/async_task.h"

#include <QObject>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/widgets/localization_scope.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsFor;
using testing::processEventsUntil;

// A pool of its own, so that a test can wait for exactly its workers.
class AsyncTaskTest : public ::testing::Test {
protected:
    void TearDown() override { _pool.waitForDone(); }

    BackgroundOptions options(RequestSequence* sequence = nullptr) { return {sequence, &_pool}; }
    // Lets every worker finish, then delivers what they posted.
    void settle() {
        _pool.waitForDone();
        processEventsFor(50);
    }

    QThreadPool _pool;
};

TEST_F(AsyncTaskTest, RunsTheCallOnAWorkerAndHandsTheValueBackOnTheUiThread) {
    QObject owner;
    const auto uiThread = std::this_thread::get_id();
    std::optional<std::thread::id> workerThread;
    std::optional<std::thread::id> deliveryThread;
    std::optional<int> value;
    runInBackground(
        &owner,
        [&workerThread] {
            workerThread = std::this_thread::get_id();
            return 42;
        },
        [&](int result) {
            deliveryThread = std::this_thread::get_id();
            value = result;
        },
        {}, options());
    ASSERT_TRUE(processEventsUntil([&] { return value.has_value(); }));
    EXPECT_EQ(*value, 42);
    EXPECT_NE(*workerThread, uiThread);
    EXPECT_EQ(*deliveryThread, uiThread);
}

TEST_F(AsyncTaskTest, AFailureReachesTheErrorHandlerAndAVoidCallItsResultHandler) {
    QObject owner;
    std::optional<std::string> failure;
    bool resultCalled = false;
    runInBackground(
        &owner, []() -> int { throw StateError("The store is closed."); }, [&](int) { resultCalled = true; },
        [&](std::exception_ptr error) { failure = describeFailure(error); }, options());
    bool voidDone = false;
    runInBackground(&owner, [] {}, [&] { voidDone = true; }, {}, options());

    ASSERT_TRUE(processEventsUntil([&] { return failure.has_value() && voidDone; }));
    EXPECT_EQ(*failure, "The store is closed.");
    EXPECT_FALSE(resultCalled);
}

TEST_F(AsyncTaskTest, NothingIsDeliveredOnceTheOwnerIsGone) {
    // Both outcomes are dropped: the value and the failure.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failure" : "value");
        auto owner = std::make_unique<QObject>();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        bool delivered = false;
        runInBackground(
            owner.get(),
            [released, fails] {
                released.wait();
                if (fails) throw StateError("late failure");
                return 1;
            },
            [&](int) { delivered = true; }, [&](std::exception_ptr) { delivered = true; }, options());
        owner.reset();
        release.set_value();
        settle();
        EXPECT_FALSE(delivered);
    }
}

TEST_F(AsyncTaskTest, OnlyTheNewestRequestOfASequenceIsDelivered) {
    // Whichever finishes first, the older request is dropped once a newer one has started.
    for (const bool olderFinishesFirst : {true, false}) {
        SCOPED_TRACE(olderFinishesFirst ? "older finishes first" : "newer finishes first");
        QObject owner;
        RequestSequence sequence;
        std::promise<void> releaseOlder;
        std::promise<void> releaseNewer;
        std::shared_future<void> olderReleased = releaseOlder.get_future().share();
        std::shared_future<void> newerReleased = releaseNewer.get_future().share();
        std::vector<std::string> shown;
        runInBackground(
            &owner, [olderReleased] { olderReleased.wait(); return std::string("older"); },
            [&](std::string list) { shown.push_back(list); }, {}, options(&sequence));
        runInBackground(
            &owner, [newerReleased] { newerReleased.wait(); return std::string("newer"); },
            [&](std::string list) { shown.push_back(list); }, {}, options(&sequence));
        if (olderFinishesFirst) {
            releaseOlder.set_value();
            processEventsFor(50);
            releaseNewer.set_value();
        } else {
            releaseNewer.set_value();
            processEventsFor(50);
            releaseOlder.set_value();
        }
        settle();
        EXPECT_EQ(shown, std::vector<std::string>{"newer"});
    }
}

TEST_F(AsyncTaskTest, InvalidatingASequenceDropsTheRequestsItHasRunning) {
    QObject owner;
    RequestSequence sequence;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool delivered = false;
    runInBackground(
        &owner, [released] { released.wait(); return 1; }, [&](int) { delivered = true; }, {}, options(&sequence));
    sequence.invalidate();
    release.set_value();
    settle();
    EXPECT_FALSE(delivered);
}

// A screen shows a refusal in its language; the support log keeps the store's English sentence.
TEST(FailureTexts, TheScreenReadsTheLanguageAndTheLogReadsEnglish) {
    const std::exception_ptr refused =
        std::make_exception_ptr(refusalError(RefusalCode::membership_plan_in_use, {{"count", "3"}}));
    const std::string english = "This membership plan is assigned to 3 members and cannot be deleted.";
    LocalizationScope::setLanguage("ar");
    const std::string shown = describeFailure(refused);
    const std::string logged = failureLogText(refused);
    LocalizationScope::setLanguage("en");
    EXPECT_NE(shown, english);
    EXPECT_EQ(shown, refusalText(AppLanguage::Arabic, RefusalCode::membership_plan_in_use, {{"count", "3"}}));
    EXPECT_EQ(logged, english);
    EXPECT_EQ(describeFailure(refused), english);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
