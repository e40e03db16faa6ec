#include "core/utils/background_executor.h"

#include "core/utils/background_shutdown.h"
#include "core/utils/background_worker.h"

namespace shelvora {

ThreadBackgroundExecutor::ThreadBackgroundExecutor(std::string name)
    : _worker(std::make_shared<BackgroundWorker>(std::move(name))) {
    // Enlisted before it starts: a shutdown that has begun stops it before it ever runs a task.
    background_shutdown::enlist(_worker);
    if (background_shutdown::requested()) {
        _worker->stop(std::chrono::steady_clock::now());
        return;
    }
    _worker->start();
}

ThreadBackgroundExecutor::~ThreadBackgroundExecutor() { _worker->stop(std::chrono::steady_clock::time_point::max()); }

void ThreadBackgroundExecutor::post(Task task) { _worker->post(std::move(task)); }

void ThreadBackgroundExecutor::waitUntilIdle() { _worker->waitUntilIdle(); }

bool ThreadBackgroundExecutor::stop(std::chrono::steady_clock::time_point deadline) { return _worker->stop(deadline); }

const std::string& ThreadBackgroundExecutor::name() const { return _worker->name(); }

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
        runBackgroundTaskGuarded(task);
        ++ran;
    }
}

size_t ManualBackgroundExecutor::pending() const {
    std::lock_guard lock(_mutex);
    return _tasks.size();
}

}  // namespace shelvora
