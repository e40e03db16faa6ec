#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "core/utils/background_executor.h"

namespace shelvora {

// Runs a task, logging what it throws: a failing task never stops the ones after it.
void runBackgroundTaskGuarded(const BackgroundExecutor::Task& task);

// The queue and thread of a ThreadBackgroundExecutor, shared with the shutdown's registry so that
// a shutdown racing the executor's destruction never reaches freed memory.
class BackgroundWorker {
public:
    using Task = BackgroundExecutor::Task;

    explicit BackgroundWorker(std::string name) : _name(std::move(name)) {}

    void start();
    void post(Task task);
    void waitUntilIdle();
    // See ThreadBackgroundExecutor::stop.
    bool stop(std::chrono::steady_clock::time_point deadline);
    const std::string& name() const { return _name; }

private:
    void run();

    const std::string _name;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Task> _tasks;
    bool _busy = false;
    bool _started = false;
    bool _stopping = false;
    bool _ended = false;
    std::chrono::steady_clock::time_point _deadline = std::chrono::steady_clock::time_point::max();
    std::mutex _joinMutex;
    std::thread _thread;
};

}  // namespace shelvora
