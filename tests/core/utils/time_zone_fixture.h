#pragma once

#include <chrono>
#include <memory>

#include <unicode/timezone.h>

#include "core/utils/clock.h"
#include "core/utils/iso_time.h"

// Shared by the date formatter and time zone tests: fixed instants, a clock that stays on one of
// them, and a machine zone set for the length of a test.
namespace shelvora::testing {

inline SystemTime utcTime(int y, unsigned m, unsigned d, int hh, int mm, int ss = 0) {
    using namespace std::chrono;
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

class FixedClock final : public Clock {
public:
    explicit FixedClock(SystemTime time) : _time(time) {}
    SystemTime now() const override { return _time; }

private:
    SystemTime _time;
};

// Makes `id` the machine's zone for the test and puts the previous one back.
class ScopedLocalZone {
public:
    explicit ScopedLocalZone(const char* id) : _previous(icu::TimeZone::createDefault()) {
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(id));
    }
    ~ScopedLocalZone() { icu::TimeZone::adoptDefault(_previous.release()); }

private:
    std::unique_ptr<icu::TimeZone> _previous;
};

}  // namespace shelvora::testing
