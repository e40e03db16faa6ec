// Entry point of the UI tests: one QApplication for the whole run (offscreen in CI). The run ends
// as the application does, with its one shutdown before main returns.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>

#include "app/application_shutdown.h"
#include "core/utils/crypto_library_lifetime.h"

int main(int argc, char** argv) {
    // As the application's main starts.
    shelvora::keepCryptoLibraryUntilExit();
    // Tests never need a display; ctest's discovery runs this without the test environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    const shelvora::ShutdownOutcome outcome = shelvora::shutdownApplication({}, std::chrono::seconds(30));
    for (const auto& name : outcome.stillRunning) std::fprintf(stderr, "Still running at the end of the run: %s\n", name.c_str());
    if (!outcome.storeClosed) std::fprintf(stderr, "The process-wide store did not close at the end of the run\n");
    return code != 0 || !outcome.stillRunning.empty() || !outcome.storeClosed ? 1 : 0;
}
