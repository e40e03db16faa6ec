#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "features/cloud_backup/data/portable_restore_journal.h"
#include "portable_restore_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using testing::PortableRestoreWorld;

// Runs `work` in a child process that kills itself when the service reaches `step`.
int runChildKilledAt(PortableRestoreWorld& world, const std::string& step,
                     const std::function<void(PortableRestoreWorld&, std::function<void(std::string_view)>)>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            work(world, [&](std::string_view reached) {
                if (reached == step) ::raise(SIGKILL);
            });
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// The next start: install or roll back, then clean up; answers what "local" holds.
std::string nextStart(PortableRestoreWorld& world) {
    auto store = world.unopenedStore();
    auto engine = world.service(*store);
    EXPECT_NO_THROW(engine.applyPendingRestore());
    EXPECT_NO_THROW(engine.cleanupAbandonedStaging());
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(world.data, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(portable_restore_journal::kRestorePrefix)) {
            EXPECT_TRUE(fs::exists(engine.journalFile())) << "orphan " << name;
        }
    }
    return world.localTitles();
}

}  // namespace

TEST(PortableRestoreCrash, AKillAtEveryStepLeavesLocalWholeOldOrNew) {
    struct Step {
        std::string name;
        bool install;      // killed while installing (else while staging)
        bool expectsNew;   // what "local" holds after the next start
    };
    const std::vector<Step> steps = {
        {"restore-prepared", false, false}, {"assets-copied", false, false}, {"journal-written", false, true},
        {"installing-written", true, false}, {"live-moved", true, false},    {"restore-moved", true, false},
        {"completed-written", true, true},
    };
    // Each step starts from one of two prepared machines: before the restore is staged (the
    // archive already made), and after.
    PortableRestoreWorld world;
    const std::string oldTitles = world.localTitles();
    const fs::path archive = world.makeArchive(true);
    world.keepMachine("unstaged");
    world.stageRestore(archive);
    world.keepMachine("staged");
    for (const Step& step : steps) {
        world.restoreMachine(step.install ? "staged" : "unstaged");
        const int status = runChildKilledAt(world, step.name, [&](PortableRestoreWorld& w, auto crashPoint) {
            if (!step.install) {
                w.stageRestore(archive, crashPoint);
                return;
            }
            auto store = w.unopenedStore();
            w.service(*store, crashPoint).applyPendingRestore();
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << step.name;
        const std::string titles = nextStart(world);
        if (step.expectsNew) {
            EXPECT_TRUE(titles.starts_with("New0,New1")) << step.name;
            EXPECT_EQ(std::count(titles.begin(), titles.end(), ','), 29) << step.name;
        } else {
            EXPECT_EQ(titles, oldTitles) << step.name;
        }
    }
}

// Kills between the named steps too: the whole check, staging and installation of a full archive
// runs in a child that is killed after a random delay within the run's length (the seed is fixed,
// so a failure repeats). Whatever the moment, the next start finds "local" whole, old or new.
TEST(PortableRestoreCrash, AKillAtThirtyRandomMomentsLeavesLocalWholeOldOrNew) {
    PortableRestoreWorld world;
    const std::string oldTitles = world.localTitles();
    const fs::path archive = world.makeArchive(true);
    // Every round starts from the same machine: its data folder as it is now, and no private root.
    world.keepMachine("pristine");
    const auto resetMachine = [&] { world.restoreMachine("pristine"); };
    const auto startChild = [&] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                auto store = world.unopenedStore();
                auto engine = world.service(*store);
                engine.scheduleRestore(engine.inspect(archive, engine.createStagingDirectory()));
                engine.applyPendingRestore();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        return pid;
    };
    // How long one undisturbed run takes here.
    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(startChild(), &status, 0);
    const auto runLength = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::mt19937 random(55);
    std::uniform_int_distribution<std::int64_t> moment(0, runLength.count());
    int old = 0;
    int restored = 0;
    for (int kill = 0; kill < 30; ++kill) {
        resetMachine();
        const auto delay = std::chrono::microseconds(moment(random));
        const pid_t pid = startChild();
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        const std::string titles = nextStart(world);
        if (titles == oldTitles) {
            ++old;
        } else {
            EXPECT_TRUE(titles.starts_with("New0,New1")) << "kill after " << delay.count() << " us";
            EXPECT_EQ(std::count(titles.begin(), titles.end(), ','), 29) << "kill after " << delay.count() << " us";
            ++restored;
        }
        // The start after that one is a normal start on the same data.
        EXPECT_EQ(nextStart(world), titles) << "kill after " << delay.count() << " us";
    }
    EXPECT_EQ(old + restored, 30);
}

// "Start with my current data" on the failure screen: an installation stopped half way goes back
// to the old data, a staged copy that can never install is kept aside, and the next start is a
// normal one that leaves both alone.
TEST(PortableRestoreCrash, GivingUpARestoreKeepsTheCurrentDataAndSetsEverythingAside) {
    const std::string oldTitles = PortableRestoreWorld().localTitles();
    {
        PortableRestoreWorld world;
        world.stageRestore(true);
        const int status = runChildKilledAt(world, "restore-moved", [](PortableRestoreWorld& w, auto crashPoint) {
            auto store = w.unopenedStore();
            w.service(*store, crashPoint).applyPendingRestore();
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        auto store = world.unopenedStore();
        auto engine = world.service(*store);
        engine.abandonPendingRestore();
        EXPECT_FALSE(fs::exists(engine.journalFile()));
        EXPECT_EQ(world.localTitles(), oldTitles);
        EXPECT_FALSE(engine.applyPendingRestore());
        EXPECT_EQ(world.localTitles(), oldTitles);
    }
    {
        PortableRestoreWorld world;
        world.stageRestore(true);
        // The staged database no longer matches its journal: every start would fail the same way.
        fs::path staged;
        for (const auto& entry : fs::directory_iterator(world.data)) {
            if (entry.path().filename().string().starts_with(portable_restore_journal::kRestorePrefix)) staged = entry.path();
        }
        ASSERT_FALSE(staged.empty());
        std::ofstream(staged / "shelvora.sqlite", std::ios::binary | std::ios::app) << "x";
        auto store = world.unopenedStore();
        auto engine = world.service(*store);
        EXPECT_THROW(engine.applyPendingRestore(), std::exception);
        engine.abandonPendingRestore();
        const std::string id = staged.filename().string().substr(std::string(portable_restore_journal::kRestorePrefix).size());
        EXPECT_TRUE(fs::exists(world.data / (".local-abandoned-" + id)));
        EXPECT_FALSE(fs::exists(staged));
        int setAside = 0;
        for (const auto& entry : fs::directory_iterator(world.privateRoot)) {
            if (entry.path().filename().string().starts_with("restore-journal.abandoned-")) ++setAside;
        }
        EXPECT_EQ(setAside, 1);
        EXPECT_EQ(nextStart(world), oldTitles);
        EXPECT_TRUE(fs::exists(world.data / (".local-abandoned-" + id)));
        // Nothing pending: giving up again does nothing.
        EXPECT_NO_THROW(engine.abandonPendingRestore());
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
