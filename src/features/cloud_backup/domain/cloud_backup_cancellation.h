#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace shelvora {

// The one-shot cancellation of one cloud backup operation, shared between the thread that runs
// it and the one that may stop it.
class CloudBackupCancellation {
public:
    // Marks it cancelled and wakes every wait; later calls do nothing.
    void cancel();
    bool isCancelled() const { return _cancelled.load(); }
    // Throws CloudBackupProviderException("cancelled") once cancelled.
    void check() const;
    // Waits for the duration or until cancelled; true when cancelled.
    bool waitFor(std::chrono::milliseconds duration);
    // For transfers that poll a flag.
    const std::atomic<bool>* flag() const { return &_cancelled; }

private:
    std::atomic<bool> _cancelled{false};
    std::mutex _mutex;
    std::condition_variable _changed;
};

}  // namespace shelvora
