#include "core/utils/clock.h"

namespace shelvora {
namespace {

thread_local const Clock* t_storeClock = nullptr;

}  // namespace

std::chrono::system_clock::time_point SystemClock::now() const { return std::chrono::system_clock::now(); }

const Clock& systemClockInstance() {
    static const SystemClock clock;
    return clock;
}

const Clock& currentStoreClock() { return t_storeClock ? *t_storeClock : systemClockInstance(); }

StoreClockScope::StoreClockScope(const Clock& clock) : _previous(t_storeClock) { t_storeClock = &clock; }

StoreClockScope::~StoreClockScope() { t_storeClock = _previous; }

}  // namespace shelvora
