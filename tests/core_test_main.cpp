// Entry point of the core tests. The run ends as the application does, with the process's one
// shutdown: every background worker joined and the process-wide store closed before main
// returns, never among the exit handlers. The cryptographic library is started first, as the
// application's main does, so that a test's process that exits with a store open keeps it. The
// engine's notices of unreadable pages are counted from before it starts.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/database/sqlite/store_shutdown.h"
#include "core/utils/crypto_library_lifetime.h"
#include "support/engine_page_notices.h"

int main(int argc, char** argv) {
    shelvora::keepCryptoLibraryUntilExit();
    shelvora::testing::watchEnginePageNotices();
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    const shelvora::ShutdownOutcome outcome = shelvora::shutdownBackgroundWorkAndStore(std::chrono::seconds(30));
    for (const auto& name : outcome.stillRunning) std::fprintf(stderr, "Still running at the end of the run: %s\n", name.c_str());
    if (!outcome.storeClosed) std::fprintf(stderr, "The process-wide store did not close at the end of the run\n");
    return code != 0 || !outcome.stillRunning.empty() || !outcome.storeClosed ? 1 : 0;
}
