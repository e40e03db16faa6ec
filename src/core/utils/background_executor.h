#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace shelvora {

class BackgroundWorker;

// Runs work that callers start "without waiting for it" (queue processing, automatic renewal,
// cover caching, snapshot writes). Production uses a worker thread; tests use a manual executor
// and drain it when they choose, so such work is deterministic.
class BackgroundExecutor {
public:
    using Task = std::function<void()>;
    virtual ~BackgroundExecutor() = default;
    virtual void post(Task task) = 0;
};

// One worker thread running tasks in the order they were posted. A failing task is logged and
// never stops the ones after it. The destructor finishes queued tasks, then joins. Every such
// executor is stopped by the process's one shutdown (background_shutdown.h) before main returns,
// so none outlives the store, whatever holds it.
class ThreadBackgroundExecutor final : public BackgroundExecutor {
public:
    // The name says what still runs when a shutdown outlasts its bound.
    explicit ThreadBackgroundExecutor(std::string name = "background work");
    ~ThreadBackgroundExecutor() override;
    // After stop, tasks are dropped: nothing may start once the process shuts down.
    void post(Task task) override;
    // Blocks until every task posted before this call has run.
    void waitUntilIdle();
    // Takes no more tasks, runs the queued ones until the deadline and drops those left, then
    // joins the worker. Answers whether the worker ended by the deadline (a running task that
    // outlasts it is still waited for: a thread is never left behind).
    bool stop(std::chrono::steady_clock::time_point deadline);
    const std::string& name() const;

private:
    std::shared_ptr<BackgroundWorker> _worker;
};

// Keeps tasks until a test runs them.
class ManualBackgroundExecutor final : public BackgroundExecutor {
public:
    void post(Task task) override;
    // Runs queued tasks (and any they post) until none is left; answers how many ran.
    int drain();
    size_t pending() const;

private:
    mutable std::mutex _mutex;
    std::deque<Task> _tasks;
};

}  // namespace shelvora
