#include "core/utils/fair_recursive_mutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

void waitUntilQueued(const FairRecursiveMutex& lock, int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (lock.waitingCountForTesting() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(lock.waitingCountForTesting(), count);
}

// A worker that unlocks and asks again at once must queue behind threads already waiting: this is
// what lets a desk read in between a long run of short transactions.
TEST(FairRecursiveMutexTest, AThreadAskingAgainQueuesBehindThoseAlreadyWaiting) {
    FairRecursiveMutex lock;
    std::mutex orderGuard;
    std::vector<std::string> order;
    const auto note = [&](const std::string& who) {
        std::lock_guard guard(orderGuard);
        order.push_back(who);
    };

    lock.lock();
    lock.lock();  // held twice: one unlock must not let anyone in
    std::thread first([&] {
        lock.lock();
        note("first");
        lock.unlock();
    });
    waitUntilQueued(lock, 1);
    std::thread second([&] {
        lock.lock();
        note("second");
        lock.unlock();
    });
    waitUntilQueued(lock, 2);

    lock.unlock();
    EXPECT_EQ(lock.waitingCountForTesting(), 2);
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGotIt);  // still held once, and queued for

    lock.unlock();
    lock.lock();  // asks again at once, behind both waiters
    note("worker");
    lock.unlock();
    first.join();
    second.join();

    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "worker"}));
    EXPECT_EQ(lock.waitingCountForTesting(), 0);
}

TEST(FairRecursiveMutexTest, TryLockTakesOnlyAFreeLockWithNobodyQueuedOrOneItHolds) {
    FairRecursiveMutex lock;
    ASSERT_TRUE(lock.try_lock());
    EXPECT_TRUE(lock.try_lock());  // the holder again

    bool otherGotIt = true;
    std::thread([&] { otherGotIt = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGotIt);

    lock.unlock();
    lock.unlock();
    std::thread([&] {
        otherGotIt = lock.try_lock();
        if (otherGotIt) lock.unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);

    EXPECT_THROW(lock.unlock(), std::system_error);  // not held
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
