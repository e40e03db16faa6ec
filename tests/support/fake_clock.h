#pragma once

#include <chrono>
#include <mutex>

#include "core/utils/clock.h"

namespace shelvora::testing {

// A clock that only moves when a test moves it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(std::chrono::system_clock::time_point start = std::chrono::system_clock::time_point{
                           std::chrono::seconds(1767225600)})  // 2026-01-01T00:00:00Z
        : _now(start) {}

    std::chrono::system_clock::time_point now() const override {
        std::lock_guard lock(_mutex);
        return _now;
    }
    void set(std::chrono::system_clock::time_point value) {
        std::lock_guard lock(_mutex);
        _now = value;
    }
    void advance(std::chrono::system_clock::duration by) {
        std::lock_guard lock(_mutex);
        _now += by;
    }

private:
    mutable std::mutex _mutex;
    std::chrono::system_clock::time_point _now;
};

}  // namespace shelvora::testing
