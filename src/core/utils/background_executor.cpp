#include "core/utils/background_executor.h"

#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

void runGuarded(const BackgroundExecutor::Task& task) {
    try {
        task();
    } catch (const std::exception& error) {
        SupportLogger::error("BackgroundExecutor", "Background task failed", error.what());
    } catch (...) {
        SupportLogger::error("BackgroundExecutor", "Background task failed", "unknown error");
    }
}

}  // namespace

ThreadBackgroundExecutor::ThreadBackgroundExecutor() : _worker([this] { run(); }) {}

ThreadBackgroundExecutor::~ThreadBackgroundExecutor() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _worker.join();
}

void ThreadBackgroundExecutor::post(Task task) {
    {
        std::lock_guard lock(_mutex);
        _tasks.push_back(std::move(task));
    }
    _wake.notify_one();
}

void ThreadBackgroundExecutor::waitUntilIdle() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _tasks.empty() && !_busy; });
}

void ThreadBackgroundExecutor::run() {
    std::unique_lock lock(_mutex);
    while (true) {
        _wake.wait(lock, [this] { return _stopping || !_tasks.empty(); });
        if (_tasks.empty()) return;  // stopping, and nothing left to do
        Task task = std::move(_tasks.front());
        _tasks.pop_front();
        _busy = true;
        lock.unlock();
        runGuarded(task);
        lock.lock();
        _busy = false;
        if (_tasks.empty()) _idle.notify_all();
    }
}

void ManualBackgroundExecutor::post(Task task) {
    std::lock_guard lock(_mutex);
    _tasks.push_back(std::move(task));
}

int ManualBackgroundExecutor::drain() {
    int ran = 0;
    while (true) {
        Task task;
        {
            std::lock_guard lock(_mutex);
            if (_tasks.empty()) return ran;
            task = std::move(_tasks.front());
            _tasks.pop_front();
        }
        runGuarded(task);
        ++ran;
    }
}

size_t ManualBackgroundExecutor::pending() const {
    std::lock_guard lock(_mutex);
    return _tasks.size();
}

}  // namespace shelvora
