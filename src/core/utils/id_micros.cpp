#include "core/utils/id_micros.h"

#include <atomic>

namespace shelvora {

namespace {
std::atomic<std::int64_t> lastHandedIdMicros{0};
}  // namespace

std::int64_t nextIdMicros(std::chrono::system_clock::time_point now) {
    const std::int64_t micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    std::int64_t last = lastHandedIdMicros.load();
    std::int64_t next = 0;
    do {
        next = micros > last ? micros : last + 1;
    } while (!lastHandedIdMicros.compare_exchange_weak(last, next));
    return next;
}

}  // namespace shelvora
