#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/utils/background_executor.h"

namespace shelvora::background_shutdown {

// Set once the process's shutdown has begun. A long pass polls it between batches and stops
// there, so that the shutdown's bound holds.
bool requested();
// Sets requested(); the stop of every executor follows with stopEveryExecutor.
void request();

// Sets requested(), then stops every ThreadBackgroundExecutor of the process: none takes more
// tasks, each runs what is queued until the bound has passed and drops the rest, and every worker
// is joined. Answers the names of those whose work outlasted the bound.
std::vector<std::string> stopEveryExecutor(std::chrono::milliseconds bound);

// How many executor workers are alive (started and not yet joined).
std::size_t runningExecutors();

// Registry kept by ThreadBackgroundExecutor itself.
void enlist(const std::shared_ptr<BackgroundWorker>& worker);
void leave(const BackgroundWorker* worker);

}  // namespace shelvora::background_shutdown
