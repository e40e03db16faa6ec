#pragma once

#include <chrono>

namespace shelvora {

// The time source of services and timers; tests swap in a fake clock. The system's own time is
// read only here: everything else asks a Clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override;
};

// One system clock for screens that take an optional clock and were given none, and for the
// times that no test pins (log lines, the time bits of identifiers and file names).
const Clock& systemClockInstance();

// The clock of the store whose connection this thread is using (the store sets it for each
// transaction and each use of its connection), so that helpers handed only a connection stamp
// the store's time; the system clock outside such a use.
const Clock& currentStoreClock();

// Makes `clock` this thread's store clock while it lives (nested scopes restore the outer one).
class StoreClockScope {
public:
    explicit StoreClockScope(const Clock& clock);
    ~StoreClockScope();
    StoreClockScope(const StoreClockScope&) = delete;
    StoreClockScope& operator=(const StoreClockScope&) = delete;

private:
    const Clock* _previous;
};

}  // namespace shelvora
