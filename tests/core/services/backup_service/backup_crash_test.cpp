#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backup_test_support.h"
#include "core/services/backup_service/backup_archive.h"
#include "core/services/backup_service/backup_files.h"
#include "core/services/backup_service/backup_state_json.h"
#include "core/utils/atomic_file.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using testing::BackupWorld;

// Runs one manual backup in a child process over its own connection to the same files; the
// child kills itself at `step` (when given) or is killed by the caller.
pid_t startBackupChild(BackupWorld& world, const std::string& step) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    SqliteDatabase store(testing::storeOptions(world.localData / "shelvora.sqlite",
                                               std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
    store.init();
    LocalBackupService engine(world.host, store,
                              {.clock = std::make_shared<SystemClock>(),
                               .timer = std::make_shared<testing::ManualOneShotTimer>(),
                               .crashPoint = [&](std::string_view reached) {
                                   if (reached == step) ::raise(SIGKILL);
                               }});
    engine.initialize();
    try {
        engine.backupNow("manual");
    } catch (...) {
        ::_exit(2);
    }
    ::_exit(0);
}

// What must hold after any kill: the database and both state files whole, every ".zip" a
// verified archive; and after the next start nothing left over, the run listed as interrupted.
void expectWholeAfterKill(BackupWorld& world, const std::string& label) {
    long long books = -1;
    world.store->executeTransaction([&](sqlite::Connection& db) {
        books = db.queryValue("SELECT COUNT(*) FROM books")->toJson().get<long long>();
    });
    EXPECT_EQ(books, 20) << label;
    EXPECT_NO_THROW(backup_state_json::configurationFromJson(
        *readWholeFile(world.localData / backup_files::kConfigurationFile)))
        << label;
    const auto history =
        backup_state_json::historyFromJson(readWholeFile(world.localData / backup_files::kHistoryFile).value_or("[]"));
    EXPECT_EQ(history.skippedEntries, 0u) << label;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(world.backups / "Database", error)) {
        if (entry.path().extension() == ".zip") {
            EXPECT_NO_THROW(backup_archive::verifyArchive(entry.path(), std::nullopt)) << label;
        }
    }

    LocalBackupService next(world.host, *world.store, {.clock = world.clock, .timer = world.timer});
    next.initialize();
    for (const BackupRecord& record : next.history()) {
        EXPECT_NE(record.status, BackupStatus::Running) << label;
        if (record.status == BackupStatus::Failed) EXPECT_EQ(record.message, BackupMessages::kInterrupted) << label;
    }
    for (const auto& entry : fs::directory_iterator(world.backups / "Database", error)) {
        EXPECT_FALSE(backup_files::isPartialName(entry.path().filename().string())) << label;
        EXPECT_TRUE(backup_files::isArchiveName(entry.path().filename().string())) << label;
    }
    EXPECT_TRUE(fs::is_empty(world.host->privateRoot, error)) << label;
    for (const auto& entry : fs::directory_iterator(world.localData, error)) {
        EXPECT_FALSE(backup_files::isStateTemporaryName(entry.path().filename().string())) << label;
    }
}

void configureBackups(BackupWorld& world) {
    auto engine = world.service();
    engine->initialize();
    world.configured(*engine);
}

int waitForChild(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace

TEST(LocalBackupCrash, AKillAtEveryStepLeavesEverythingWhole) {
    for (const std::string step : {"running-recorded", "snapshot-made", "archive-written", "archive-verified",
                                   "archive-renamed", "completed-recorded"}) {
        BackupWorld world;
        configureBackups(world);
        const int status = waitForChild(startBackupChild(world, step));
        ASSERT_TRUE(WIFSIGNALED(status)) << step;
        expectWholeAfterKill(world, step);
        auto again = world.service();
        again->initialize();
        const auto history = again->history();
        ASSERT_FALSE(history.empty()) << step;
        const bool recorded = step == "completed-recorded";
        EXPECT_EQ(history.front().status, recorded ? BackupStatus::Completed : BackupStatus::Failed) << step;
    }
}

TEST(LocalBackupCrash, AKillAtRandomMomentsLeavesEverythingWhole) {
    BackupWorld world;
    configureBackups(world);
    // How long one run takes here, to spread the kills over it.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(WEXITSTATUS(waitForChild(startBackupChild(world, ""))), 0);
    const auto runMicros = std::max<long long>(
        1000, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());

    std::mt19937 random(20261217);
    std::uniform_int_distribution<long long> moment(0, runMicros);
    for (int i = 0; i < 30; ++i) {
        const pid_t pid = startBackupChild(world, "");
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        waitForChild(pid);
        expectWholeAfterKill(world, "kill " + std::to_string(i));
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
