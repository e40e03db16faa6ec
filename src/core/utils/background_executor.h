#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace shelvora {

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
// never stops the ones after it. The destructor finishes queued tasks, then joins.
class ThreadBackgroundExecutor final : public BackgroundExecutor {
public:
    ThreadBackgroundExecutor();
    ~ThreadBackgroundExecutor() override;
    void post(Task task) override;
    // Blocks until every task posted before this call has run.
    void waitUntilIdle();

private:
    void run();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Task> _tasks;
    bool _busy = false;
    bool _stopping = false;
    std::thread _worker;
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
