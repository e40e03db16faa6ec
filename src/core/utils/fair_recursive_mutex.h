#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace shelvora {

// A recursive mutex that hands the lock to waiting threads in the order they asked for it.
// std::recursive_mutex lets the thread that just unlocked take the lock straight back, so a
// long run of short transactions (an import, a rebuild) could keep a desk read waiting for seconds
// although no single transaction is long. Here a thread that unlocks and asks again queues behind
// everyone already waiting. Meets Lockable, so std::unique_lock and std::lock_guard work with it.
class FairRecursiveMutex {
public:
    FairRecursiveMutex() = default;
    FairRecursiveMutex(const FairRecursiveMutex&) = delete;
    FairRecursiveMutex& operator=(const FairRecursiveMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();

    // Test seam: threads queued in lock() and not yet holding the lock.
    int waitingCountForTesting() const;

private:
    mutable std::mutex _guard;
    std::condition_variable _turnChanged;
    // Ticket order: the holder has ticket _serving; _next is the ticket the next caller takes.
    std::uint64_t _next = 0;
    std::uint64_t _serving = 0;
    std::thread::id _owner;
    int _depth = 0;
};

}  // namespace shelvora
