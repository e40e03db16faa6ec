#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace shelvora {

struct ShutdownOutcome {
    // What still ran when the bound had passed (it was waited for all the same).
    std::vector<std::string> stillRunning;
    bool storeClosed = true;
};

// The process's one shutdown of its core, before main returns: background passes are asked to
// stop between batches, every background executor stops taking work, runs what is queued until
// the bound and drops the rest, and is joined; then the process-wide store closes (which also
// removes its session marker). Later background work is dropped.
ShutdownOutcome shutdownBackgroundWorkAndStore(std::chrono::milliseconds bound);

}  // namespace shelvora
