#include "app/termination_signals.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/application_shutdown.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_soundness.h"
#include "core/database/sqlite/store_test_support.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

[[noreturn]] void failWith(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// Runs in a process of its own (it configures the process-wide store and shuts it down): the
// application's own path, from the signal to the shutdown after the event loop.
[[noreturn]] void terminateOpenApplication(int signal) {
    IsolatedDataFolder folder;
    const auto file = folder.root() / "store" / "s.sqlite";
    seedMigratedStore(file, kKeyA);
    SqliteDatabase::configure(storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA)));
    SqliteDatabase::instance().init();
    if (!std::filesystem::exists(store_soundness::sessionMarkerPath(file))) failWith("no session marker while open");

    const TerminationSignals handlers;
    QTimer::singleShot(0, [signal] { std::raise(signal); });
    QTimer::singleShot(10000, [] { failWith("the signal did not end the event loop"); });
    QApplication::exec();
    shutdownApplication();

    if (SqliteDatabase::instance().isOpen()) failWith("the store is still open");
    if (store_soundness::lastSessionEndedUncleanly(file)) failWith("the next start would check the whole file");
    std::fprintf(stderr, "closed as the window does\n");
    std::exit(0);
}

// A log-out, a system shutdown or Ctrl+C ends the run as closing the window does: the store
// closes and leaves no session marker, so the next start runs only the cheap checks.
TEST(TerminationSignalsDeathTest, TerminateInterruptAndHangUpCloseTheStoreAsTheWindowDoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_EXIT(terminateOpenApplication(signal), ::testing::ExitedWithCode(0), "closed as the window does")
            << signal;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
