#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
    const std::string oldTitles = PortableRestoreWorld().localTitles();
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
    for (const Step& step : steps) {
        PortableRestoreWorld world;
        if (step.install) world.stageRestore(true);
        const int status = runChildKilledAt(world, step.name, [&](PortableRestoreWorld& w, auto crashPoint) {
            if (!step.install) {
                w.stageRestore(true, crashPoint);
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

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
