#include "core/utils/fair_recursive_mutex.h"

#include <system_error>

namespace shelvora {

void FairRecursiveMutex::lock() {
    const auto me = std::this_thread::get_id();
    std::unique_lock guard(_guard);
    if (_depth > 0 && _owner == me) {
        ++_depth;
        return;
    }
    const std::uint64_t ticket = _next++;
    _turnChanged.wait(guard, [&] { return _serving == ticket; });
    _owner = me;
    _depth = 1;
}

bool FairRecursiveMutex::try_lock() {
    const auto me = std::this_thread::get_id();
    std::lock_guard guard(_guard);
    if (_depth > 0 && _owner == me) {
        ++_depth;
        return true;
    }
    // Free and nobody queued: take the next ticket, which is the one being served.
    if (_next != _serving) return false;
    ++_next;
    _owner = me;
    _depth = 1;
    return true;
}

void FairRecursiveMutex::unlock() {
    {
        std::lock_guard guard(_guard);
        if (_depth == 0 || _owner != std::this_thread::get_id()) {
            throw std::system_error(std::make_error_code(std::errc::operation_not_permitted),
                                    "The store lock was released by a thread that does not hold it.");
        }
        if (--_depth > 0) return;
        _owner = std::thread::id();
        ++_serving;
    }
    _turnChanged.notify_all();
}

int FairRecursiveMutex::waitingCountForTesting() const {
    std::lock_guard guard(_guard);
    const std::uint64_t queued = _next - _serving;
    return static_cast<int>(_depth > 0 ? queued - 1 : queued);
}

}  // namespace shelvora
