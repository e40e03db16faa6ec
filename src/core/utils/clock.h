#pragma once

#include <chrono>

namespace shelvora {

// The time source of services and timers; tests swap in a fake clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override {
        return std::chrono::system_clock::now();
    }
};

// One system clock for screens that take an optional clock and were given none.
inline const Clock& systemClockInstance() {
    static const SystemClock clock;
    return clock;
}

}  // namespace shelvora
