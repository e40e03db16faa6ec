#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/utils/clock.h"

namespace shelvora {

// A timer that runs one callback once, at an instant of a Clock. Starting it again replaces what
// was armed. Tests use a manual implementation that fires when the test says so.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    virtual void start(std::chrono::system_clock::time_point due, std::function<void()> callback) = 0;
    virtual void cancel() = 0;
};

// Runs the callback on a thread of its own. It watches the clock rather than sleeping for the
// whole delay, so a machine that was suspended, or a clock set forward, fires on time. The
// callback may start or cancel the timer again; destruction waits for a running callback.
class ThreadOneShotTimer final : public OneShotTimer {
public:
    explicit ThreadOneShotTimer(std::shared_ptr<const Clock> clock);
    ~ThreadOneShotTimer() override;
    ThreadOneShotTimer(const ThreadOneShotTimer&) = delete;
    ThreadOneShotTimer& operator=(const ThreadOneShotTimer&) = delete;

    void start(std::chrono::system_clock::time_point due, std::function<void()> callback) override;
    void cancel() override;

private:
    void run();

    std::shared_ptr<const Clock> _clock;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::optional<std::chrono::system_clock::time_point> _due;
    std::function<void()> _callback;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace shelvora
