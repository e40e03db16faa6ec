#include "core/utils/one_shot_timer.h"

#include <algorithm>

namespace shelvora {
namespace {
// The longest the timer thread sleeps before it looks at the clock again.
constexpr std::chrono::seconds kOneShotTimerRecheck{15};
}  // namespace

ThreadOneShotTimer::ThreadOneShotTimer(std::shared_ptr<const Clock> clock)
    : _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()), _thread([this] { run(); }) {}

ThreadOneShotTimer::~ThreadOneShotTimer() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        _due.reset();
        _callback = nullptr;
    }
    _changed.notify_all();
    if (_thread.joinable()) _thread.join();
}

void ThreadOneShotTimer::start(std::chrono::system_clock::time_point due, std::function<void()> callback) {
    {
        std::lock_guard lock(_mutex);
        _due = due;
        _callback = std::move(callback);
    }
    _changed.notify_all();
}

void ThreadOneShotTimer::cancel() {
    {
        std::lock_guard lock(_mutex);
        _due.reset();
        _callback = nullptr;
    }
    _changed.notify_all();
}

void ThreadOneShotTimer::run() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        if (!_due) {
            _changed.wait(lock);
            continue;
        }
        const auto now = _clock->now();
        if (now < *_due) {
            const auto wait = std::min<std::chrono::system_clock::duration>(*_due - now, kOneShotTimerRecheck);
            _changed.wait_for(lock, wait);
            continue;
        }
        std::function<void()> callback = std::move(_callback);
        _callback = nullptr;
        _due.reset();
        lock.unlock();
        if (callback) callback();
        lock.lock();
    }
}

}  // namespace shelvora
