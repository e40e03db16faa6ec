#include "features/dashboard/domain/dashboard_session_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// Every seam writes what happens to it into one log, so order across seams is visible.
struct SessionWorkLog {
    std::vector<std::string> lines;
    std::function<void()> remapChanged;
};

class RecordingRunner final : public ScheduledReportRunnerSeam {
public:
    RecordingRunner(SessionWorkLog& log, std::string name) : _log(log), _name(std::move(name)) {
        _log.lines.push_back("create runner " + _name);
    }
    ~RecordingRunner() override { _log.lines.push_back("dispose runner " + _name); }
    void start() override { _log.lines.push_back("start runner " + _name); }

private:
    SessionWorkLog& _log;
    std::string _name;
};

class RecordingRemap final : public MigrationRemapAvailabilitySeam {
public:
    explicit RecordingRemap(SessionWorkLog& log) : _log(log) { _log.lines.push_back("create remap"); }
    ~RecordingRemap() override { _log.lines.push_back("dispose remap"); }
    void refresh() override { _log.lines.push_back("refresh remap"); }
    bool eligible() const override { return true; }
    void setOnChanged(std::function<void()> onChanged) override { _log.remapChanged = std::move(onChanged); }

private:
    SessionWorkLog& _log;
};

class RecordingCloudBackup final : public CloudBackupSessionSeam {
public:
    explicit RecordingCloudBackup(SessionWorkLog& log) : _log(log) {}
    void setSessionActive(bool active) override { _log.lines.push_back(active ? "backup on" : "backup off"); }
    bool canAccess() const override { return true; }
    void initialize(const std::string& text) override { _log.lines.push_back("backup initialize " + text); }

private:
    SessionWorkLog& _log;
};

class DashboardSessionWorkTest : public ::testing::Test {
protected:
    DashboardSessionWorkTest() {
        DashboardSessionSeams seams;
        seams.createRunner = [this](const DashboardScopeInputs& inputs) {
            return std::make_unique<RecordingRunner>(log, inputs.activeLibraryId.value_or("-"));
        };
        seams.createRemap = [this](const DashboardScopeInputs&) { return std::make_unique<RecordingRemap>(log); };
        seams.cloudBackup = std::make_shared<RecordingCloudBackup>(log);
        seams.cloudAccountConnectedText = "connected";
        work = std::make_unique<DashboardSessionWork>(
            std::move(seams), [this](std::function<void()> step) { frameSteps.push_back(std::move(step)); },
            [this] { return shown; });
    }
    void drawFrame() {
        auto steps = std::move(frameSteps);
        frameSteps.clear();
        for (auto& step : steps) step();
    }
    static DashboardScopeInputs localAdmin() {
        DashboardScopeInputs inputs;
        inputs.mode = AppMode::Local;
        inputs.tenantId = "local-organization";
        inputs.activeLibraryId = "lib-1";
        inputs.sessionUserId = "u1";
        inputs.sessionRole = "Admin";
        inputs.userKey = "rahim@city-lib.org";
        inputs.isAdmin = true;
        inputs.canRunScheduledReports = true;
        return inputs;
    }

    SessionWorkLog log;
    std::vector<std::function<void()>> frameSteps;
    bool shown = true;
    std::unique_ptr<DashboardSessionWork> work;
};

TEST(DashboardScopeKeys, AbsentPartsDifferFromEveryTextAndFlagsAreWords) {
    DashboardScopeInputs inputs;
    inputs.userKey = "u";
    const std::string absent = notificationInboxScopeKey(inputs);
    inputs.tenantId = "";
    EXPECT_NE(notificationInboxScopeKey(inputs), absent);
    inputs.tenantId = "t1";
    EXPECT_EQ(notificationInboxScopeKey(inputs), "local|t1|u");
    inputs.mode = AppMode::Cloud;
    EXPECT_EQ(cloudBackupSessionKey(inputs), "cloud|t1|u|false");
    inputs.activeLibraryId = "b";
    inputs.sessionUserId = "7";
    inputs.sessionRole = "owner";
    EXPECT_EQ(migrationRemapScopeKey(inputs), "cloud|b|7|u|owner|windows");
    EXPECT_EQ(scheduledReportRunnerKey("scope", true), "scope|true");
}

TEST(DashboardScopeKeys, RunnerAndRemapNeedLocalModeAndTheRightRole) {
    DashboardScopeInputs inputs;
    inputs.userKey = "u";
    inputs.canRunScheduledReports = true;
    EXPECT_TRUE(scheduledReportRunnerEnabled(inputs));
    inputs.userKey = "";
    EXPECT_FALSE(scheduledReportRunnerEnabled(inputs));
    inputs.userKey = "u";
    inputs.mode = AppMode::Cloud;
    EXPECT_FALSE(scheduledReportRunnerEnabled(inputs));

    inputs.mode = AppMode::Local;
    for (const char* role : {"admin", "OWNER", "System_Admin"}) {
        inputs.sessionRole = role;
        EXPECT_TRUE(canCheckMigrationRemap(inputs)) << role;
    }
    // An absent role is no administrator here, whatever else treats it as one.
    inputs.sessionRole.reset();
    inputs.isAdmin = true;
    EXPECT_FALSE(canCheckMigrationRemap(inputs));
    inputs.sessionRole = "librarian";
    EXPECT_FALSE(canCheckMigrationRemap(inputs));
}

TEST_F(DashboardSessionWorkTest, TheRunnerStartsAfterTheFrameAndIsReplacedWhenTheLibraryChanges) {
    work->configChanged(localAdmin());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"create remap", "create runner lib-1"}));
    drawFrame();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"create remap", "create runner lib-1", "refresh remap",
                                                   "backup on", "backup initialize connected", "start runner lib-1"}));

    log.lines.clear();
    auto other = localAdmin();
    other.activeLibraryId = "lib-2";
    work->configChanged(other);
    drawFrame();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"dispose remap", "create remap", "dispose runner lib-1",
                                                   "create runner lib-2", "refresh remap", "start runner lib-2"}));
}

TEST_F(DashboardSessionWorkTest, TheSameValuesTwiceBeforeAFrameStartNothingTwice) {
    work->configChanged(localAdmin());
    work->configChanged(localAdmin());
    EXPECT_EQ(frameSteps.size(), 3u);  // remap refresh, backup on, runner start: once each
    drawFrame();
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "start runner lib-1"), 1);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "backup on"), 1);
}

TEST_F(DashboardSessionWorkTest, NoRunnerInCloudModeOrWithoutThePermissionAndNoRemapWithoutALibrary) {
    auto cloud = localAdmin();
    cloud.mode = AppMode::Cloud;
    work->configChanged(cloud);
    EXPECT_EQ(work->runner(), nullptr);
    EXPECT_EQ(work->remapAvailability(), nullptr);

    auto staff = localAdmin();
    staff.canRunScheduledReports = false;
    staff.activeLibraryId.reset();
    work->configChanged(staff);
    EXPECT_EQ(work->runner(), nullptr);
    EXPECT_EQ(work->remapAvailability(), nullptr);

    // Granting a permission is a configuration change that creates the runner.
    staff.canRunScheduledReports = true;
    work->configChanged(staff);
    EXPECT_NE(work->runner(), nullptr);
}

TEST_F(DashboardSessionWorkTest, StepsOfAReplacedKeyOrAClosedDashboardDoNothing) {
    work->configChanged(localAdmin());
    auto other = localAdmin();
    other.activeLibraryId = "lib-2";
    work->configChanged(other);
    drawFrame();
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "start runner lib-1"), 0);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "start runner lib-2"), 1);

    log.lines.clear();
    auto third = localAdmin();
    third.activeLibraryId = "lib-3";
    third.userKey = "other@city-lib.org";
    work->configChanged(third);
    shown = false;
    drawFrame();
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "start runner lib-3"), 0);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "backup on"), 0);
}

TEST_F(DashboardSessionWorkTest, ReleaseSwitchesTheCloudBackupOffBeforeAnyTimerAndTheRemapLast) {
    work->configChanged(localAdmin());
    drawFrame();
    log.lines.clear();
    work->release([this] { log.lines.push_back("cancel timers"); });
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"backup off", "dispose runner lib-1", "cancel timers", "dispose remap"}));
    log.lines.clear();
    work->release([this] { log.lines.push_back("cancel timers"); });
    EXPECT_TRUE(log.lines.empty());
}

TEST(DashboardSessionWorkRelease, AStateThatStartedNothingReleasesWithoutFailing) {
    std::vector<std::string> released;
    DashboardSessionWork work(DashboardSessionSeams{}, [](std::function<void()>) {}, [] { return true; });
    work.release([&] { released.push_back("timers"); });
    EXPECT_EQ(released, std::vector<std::string>{"timers"});
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST_F(DashboardSessionWorkTest, TheRemapCheckTellsTheDashboardAndChecksAgainWhenAsked) {
    int told = 0;
    work->setRemapListener([&told] { ++told; });
    EXPECT_FALSE(work->remapEligible());
    work->refreshRemap();
    work->configChanged(localAdmin());
    EXPECT_TRUE(work->remapEligible());
    auto first = log.remapChanged;
    ASSERT_TRUE(first);
    first();
    EXPECT_EQ(told, 1);
    work->refreshRemap();
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "refresh remap"), 1);

    // A check replaced by another library's tells nobody any more.
    auto other = localAdmin();
    other.activeLibraryId = "lib-2";
    work->configChanged(other);
    first();
    EXPECT_EQ(told, 1);
    work->release();
    work->refreshRemap();
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "refresh remap"), 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
