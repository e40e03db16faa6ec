#include "core/utils/background_executor.h"

#include <gtest/gtest.h>

#include <atomic>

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
