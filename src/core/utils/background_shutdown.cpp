#include "core/utils/background_shutdown.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "core/utils/background_worker.h"

namespace shelvora::background_shutdown {
namespace {

std::atomic<bool> g_requested{false};

struct Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<BackgroundWorker>> workers;
};

// Never destroyed: executors held by function statics leave it during static destruction.
Registry& registry() {
    static auto* kept = new Registry();
    return *kept;
}

}  // namespace

bool requested() { return g_requested.load(std::memory_order_acquire); }

void request() { g_requested.store(true, std::memory_order_release); }

std::vector<std::string> stopEveryExecutor(std::chrono::milliseconds bound) {
    request();
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::vector<std::string> overran;
    // Work that ends may start another executor's work: go on until none is left.
    while (true) {
        std::vector<std::shared_ptr<BackgroundWorker>> workers;
        {
            std::lock_guard lock(registry().mutex);
            workers = registry().workers;
        }
        if (workers.empty()) return overran;
        for (const auto& worker : workers) {
            if (!worker->stop(deadline)) overran.push_back(worker->name());
        }
    }
}

std::size_t runningExecutors() {
    std::lock_guard lock(registry().mutex);
    return registry().workers.size();
}

void enlist(const std::shared_ptr<BackgroundWorker>& worker) {
    std::lock_guard lock(registry().mutex);
    registry().workers.push_back(worker);
}

void leave(const BackgroundWorker* worker) {
    std::lock_guard lock(registry().mutex);
    std::erase_if(registry().workers, [worker](const auto& held) { return held.get() == worker; });
}

}  // namespace shelvora::background_shutdown
