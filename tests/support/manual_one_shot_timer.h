#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

#include "core/utils/one_shot_timer.h"

namespace shelvora::testing {

// A timer that fires only when the test says so.
class ManualOneShotTimer final : public OneShotTimer {
public:
    void start(std::chrono::system_clock::time_point due, std::function<void()> callback) override {
        std::lock_guard lock(_mutex);
        _due = due;
        _callback = std::move(callback);
    }
    void cancel() override {
        std::lock_guard lock(_mutex);
        _due.reset();
        _callback = nullptr;
    }
    std::optional<std::chrono::system_clock::time_point> due() const {
        std::lock_guard lock(_mutex);
        return _due;
    }
    // Runs the armed callback (as the timer thread would); false when nothing is armed.
    bool fire() {
        std::function<void()> callback;
        {
            std::lock_guard lock(_mutex);
            if (!_callback) return false;
            callback = std::move(_callback);
            _callback = nullptr;
            _due.reset();
        }
        callback();
        return true;
    }

private:
    mutable std::mutex _mutex;
    std::optional<std::chrono::system_clock::time_point> _due;
    std::function<void()> _callback;
};

}  // namespace shelvora::testing
