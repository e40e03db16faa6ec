#pragma once

#include <chrono>
#include <cstdint>

namespace shelvora {

// Microseconds since the epoch of `now` for a new id, but never equal to or below a value handed
// out before in this process, so two ids made in one microsecond (or after the clock was set
// back) still differ. One counter serves every caller: label store rows and label elements.
std::int64_t nextIdMicros(std::chrono::system_clock::time_point now);

}  // namespace shelvora
