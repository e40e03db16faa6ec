// Entry point of the core tests. The run ends as the application does, with the process's one
// shutdown: every background worker joined and the process-wide store closed before main
// returns, never among the exit handlers (OpenSSL's own would run first).
#include <gtest/gtest.h>

#include <cstdio>

#include "core/database/sqlite/store_shutdown.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    const shelvora::ShutdownOutcome outcome = shelvora::shutdownBackgroundWorkAndStore(std::chrono::seconds(30));
    for (const auto& name : outcome.stillRunning) std::fprintf(stderr, "Still running at the end of the run: %s\n", name.c_str());
    if (!outcome.storeClosed) std::fprintf(stderr, "The process-wide store did not close at the end of the run\n");
    return code != 0 || !outcome.stillRunning.empty() || !outcome.storeClosed ? 1 : 0;
}
