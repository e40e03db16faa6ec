#include "core/utils/background_executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(BackgroundExecutor, ThreadExecutorRunsInOrderAndSurvivesAFailingTask) {
    testing::IsolatedDataFolder folder;  // failures are logged
    std::vector<int> order;
    ThreadBackgroundExecutor executor;
    executor.post([&] { order.push_back(1); });
    executor.post([] { throw std::runtime_error("boom"); });
    executor.post([&] { order.push_back(2); });
    executor.waitUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(BackgroundExecutor, DestructorFinishesQueuedWork) {
    std::atomic<int> ran = 0;
    {
        ThreadBackgroundExecutor executor;
        for (int i = 0; i < 20; ++i) executor.post([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 20);
}

// A stop keeps its bound: queued work runs until the deadline, the rest is dropped, the worker is
// joined, and nothing posted later runs. A task past the deadline is waited for and reported.
TEST(BackgroundExecutor, StopRunsQueuedWorkUntilTheDeadlineThenDropsTheRestAndJoins) {
    using namespace std::chrono_literals;
    std::atomic<int> ran = 0;
    ThreadBackgroundExecutor executor("test work");
    for (int i = 0; i < 500; ++i) executor.post([&] { std::this_thread::sleep_for(2ms); ++ran; });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(executor.stop(started + 50ms));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    const int stoppedAt = ran.load();
    EXPECT_GT(stoppedAt, 0);
    EXPECT_LT(stoppedAt, 500);
    executor.post([&] { ++ran; });
    executor.waitUntilIdle();
    EXPECT_EQ(ran.load(), stoppedAt);

    std::atomic<bool> finished = false;
    ThreadBackgroundExecutor slow("slow work");
    slow.post([&] {
        std::this_thread::sleep_for(200ms);
        finished = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(slow.stop(std::chrono::steady_clock::now() + 10ms));
    EXPECT_TRUE(finished.load());  // joined all the same
    EXPECT_EQ(slow.name(), "slow work");
}

TEST(BackgroundExecutor, ManualExecutorRunsOnlyWhenDrainedIncludingFollowUps) {
    ManualBackgroundExecutor executor;
    int value = 0;
    executor.post([&] {
        value += 1;
        executor.post([&] { value += 10; });
    });
    EXPECT_EQ(value, 0);
    EXPECT_EQ(executor.pending(), 1u);
    EXPECT_EQ(executor.drain(), 2);
    EXPECT_EQ(value, 11);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
