#include "core/utils/background_worker.h"

#include "core/utils/background_shutdown.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

// No task starts after the deadline; the one under way then may take this much longer before it
// counts as outlasting the bound.
constexpr std::chrono::milliseconds kRunningTaskGrace{100};

}  // namespace

void runBackgroundTaskGuarded(const BackgroundExecutor::Task& task) {
    try {
        task();
    } catch (const std::exception& error) {
        SupportLogger::error("BackgroundExecutor", "Background task failed", error.what());
    } catch (...) {
        SupportLogger::error("BackgroundExecutor", "Background task failed", "unknown error");
    }
}

void BackgroundWorker::start() {
    std::lock_guard lock(_mutex);
    if (_stopping) return;
    _started = true;
    _thread = std::thread([this] { run(); });
}

void BackgroundWorker::post(Task task) {
    {
        std::lock_guard lock(_mutex);
        if (_stopping) return;
        _tasks.push_back(std::move(task));
    }
    _wake.notify_one();
}

void BackgroundWorker::waitUntilIdle() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return (_tasks.empty() && !_busy) || _ended; });
}

bool BackgroundWorker::stop(std::chrono::steady_clock::time_point deadline) {
    bool inTime = true;
    {
        std::unique_lock lock(_mutex);
        if (!_stopping || deadline < _deadline) _deadline = deadline;
        _stopping = true;
        if (!_started) _ended = true;
        _wake.notify_all();
        const auto ended = [this] { return _ended; };
        if (deadline == std::chrono::steady_clock::time_point::max()) {
            _idle.wait(lock, ended);
        } else {
            inTime = _idle.wait_until(lock, deadline + kRunningTaskGrace, ended);
        }
    }
    {
        std::lock_guard join(_joinMutex);
        if (_thread.joinable()) _thread.join();
    }
    background_shutdown::leave(this);
    return inTime;
}

void BackgroundWorker::run() {
    std::unique_lock lock(_mutex);
    while (true) {
        _wake.wait(lock, [this] { return _stopping || !_tasks.empty(); });
        // Stopping: what is queued runs until the deadline; what is left then is dropped.
        if (_tasks.empty() || (_stopping && std::chrono::steady_clock::now() >= _deadline)) break;
        Task task = std::move(_tasks.front());
        _tasks.pop_front();
        _busy = true;
        lock.unlock();
        runBackgroundTaskGuarded(task);
        task = nullptr;  // its captures go on this thread, before the worker counts as ended
        lock.lock();
        _busy = false;
        if (_tasks.empty()) _idle.notify_all();
    }
    _tasks.clear();
    _ended = true;
    _idle.notify_all();
}

}  // namespace shelvora
