#include "core/database/sqlite/store_shutdown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/database/sqlite/background_checkpoint.h"
#include "core/database/sqlite/database_key_provider.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_soundness.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/database/sqlite/unflushed_transaction.h"
#include "core/utils/background_executor.h"
#include "core/utils/background_shutdown.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;
using namespace std::chrono_literals;

std::size_t processThreads() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

[[noreturn]] void failWith(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// Runs in a process of its own: the shutdown is once per process, and this one configures the
// process-wide store.
[[noreturn]] void queueWorkThenShutDown() {
    const std::size_t threadsBefore = processThreads();
    IsolatedDataFolder folder;
    const auto file = folder.root() / "store" / "s.sqlite";
    seedMigratedStore(file, kKeyA);
    SqliteDatabase::configure(storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA)));
    SqliteDatabase& store = SqliteDatabase::instance();
    store.init();
    if (!std::filesystem::exists(store_soundness::sessionMarkerPath(file))) failWith("no session marker while open");

    std::atomic<int> ran = 0;
    // The store's own work, one task under way and many queued behind it.
    store.backgroundWork().post([&] {
        std::this_thread::sleep_for(100ms);
        store.withConnection([](sqlite::Connection& db) { db.execute("SELECT 1"); });
        ++ran;
    });
    for (int i = 0; i < 1000; ++i) store.backgroundWork().post([&] { std::this_thread::sleep_for(5ms); ++ran; });
    // An executor kept by a function static, as screens keep theirs.
    static auto kept = std::make_shared<ThreadBackgroundExecutor>("kept by a static");
    kept->post([&] { store.withConnection([](sqlite::Connection& db) { db.execute("SELECT 1"); }); });
    while (ran.load() == 0) std::this_thread::sleep_for(1ms);

    const auto started = std::chrono::steady_clock::now();
    const ShutdownOutcome outcome = shutdownBackgroundWorkAndStore(500ms);
    const auto took = std::chrono::steady_clock::now() - started;

    if (!outcome.stillRunning.empty()) failWith("work outlasted the bound");
    if (!outcome.storeClosed || store.isOpen()) failWith("the store is still open");
    if (took > 2s) failWith("the shutdown took longer than its bound allows");
    if (ran.load() >= 1001) failWith("queued work past the bound was not dropped");
    if (processThreads() != threadsBefore) failWith("a worker thread is left");
    if (background_shutdown::runningExecutors() != 0) failWith("an executor is still enlisted");
    if (std::filesystem::exists(store_soundness::sessionMarkerPath(file))) failWith("the session marker stayed");
    // Nothing starts after the shutdown.
    store.backgroundWork().post([] { failWith("work ran after the shutdown"); });
    kept->post([] { failWith("work ran after the shutdown"); });
    ThreadBackgroundExecutor late("made after the shutdown");
    late.post([] { failWith("work ran after the shutdown"); });
    std::this_thread::sleep_for(50ms);
    if (processThreads() != threadsBefore) failWith("a thread started after the shutdown");
    std::fprintf(stderr, "shutdown complete\n");
    std::exit(0);
}

TEST(StoreShutdownDeathTest, JoinsEveryWorkerDropsLateWorkAndClosesTheProcessWideStore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(queueWorkThenShutDown(), ::testing::ExitedWithCode(0), "shutdown complete");
}

// A store left open as the process exits, whose log is still being copied aside then. Exit
// handlers run in the reverse order of their registration: this one, registered before the
// process first uses the engine, copies the log after every handler the engine's own libraries
// registered as they started.
SqliteDatabase* gStoreOpenAtExit = nullptr;
const IsolatedDataFolder* gFolderAtExit = nullptr;

void copyTheLogAsideAtExit() {
    sqlite::BackgroundCheckpoint checkpoint(*gStoreOpenAtExit);
    checkpoint.start();
    checkpoint.wait();
    const auto rows = gStoreOpenAtExit->withConnection(
        [](sqlite::Connection& db) { return db.queryValue("SELECT count(*) FROM notes")->toJson().get<long long>(); });
    std::fprintf(stderr, "copied %d rows=%lld\n", checkpoint.copies(), rows);
    delete gFolderAtExit;
}

[[noreturn]] void exitWithTheStoreOpenWhileItsLogIsCopied() {
    std::atexit(copyTheLogAsideAtExit);
    // Kept past exit: a static made after the handler's registration would go before it runs.
    const auto* folder = gFolderAtExit = new IsolatedDataFolder;
    const auto file = folder->root() / "store" / "s.sqlite";
    seedMigratedStore(file, kKeyA);
    auto& store = *new SqliteDatabase(storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA)));
    store.init();
    store.withConnection([](sqlite::Connection& db) { db.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"); });
    sqlite::commitUnflushed(store, [](sqlite::Connection& db) {
        for (int i = 0; i < 200; ++i) db.execute("INSERT INTO notes (body) VALUES (?)", {std::string(1000, 'x')});
    });
    gStoreOpenAtExit = &store;
    std::exit(0);
}

TEST(StoreShutdownDeathTest, AStoreLeftOpenAtExitStillCopiesItsLogAsTheProcessEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWithTheStoreOpenWhileItsLogIsCopied(), ::testing::ExitedWithCode(0), "copied 1 rows=200");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
