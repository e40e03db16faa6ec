#include "app/startup.h"
#include "app/scheduled_report_runner_session.h"

#include <QPushButton>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/config/app_config.h"
#include "core/config/paths.h"
#include "core/errors/errors.h"
#include "core/utils/support_logger.h"
#include "core/utils/timezone_utils.h"
#include "core/widgets/screen_stack.h"
#include "features/splash/presentation/splash_screen.h"
#include "features/startup/presentation/cloud_backup_startup_failure.h"
#include "core/config/app_config_fixture.h"
#include "features/dashboard/domain/dashboard_session_work.h"
#include "support/app_config_fakes.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;

class FakePendingRestore final : public PendingRestoreService {
public:
    std::function<std::optional<PortableRestoreStartupResult>()> apply = [] { return std::nullopt; };
    std::function<void()> cleanup = [] {};
    std::vector<std::string> calls;

    std::optional<PortableRestoreStartupResult> applyPendingRestore() override {
        calls.push_back("apply");
        return apply();
    }
    void cleanupAbandonedStaging() override {
        calls.push_back("cleanup");
        cleanup();
    }
    void acknowledgeRestoredSession() override { calls.push_back("acknowledge"); }
    void abandonPendingRestore() override { calls.push_back("abandon"); }
    std::optional<std::string> interruptedRestoreFolder() const override { return interrupted; }
    std::optional<std::string> interrupted;
};

// Start-up in an isolated data folder with the support log on; AppConfig is built on fakes.
class StartupTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        std::ofstream(PathHelper::getDataDirectory() / SupportLogger::kMarkerFileName);
        SupportLogger::init();
        StartupRestore::clear();
        restore = std::make_shared<FakePendingRestore>();
    }
    void TearDown() override {
        StartupRestore::clear();
        UiStateFixture::TearDown();
    }

    StartupEnvironment environment() {
        StartupEnvironment e;
        e.pendingRestore = restore;
        e.createAppConfig = [this] {
            ++appConfigsCreated;
            return std::make_unique<AppConfig>(fakes.dependencies());
        };
        e.restartApplication = [this] { ++restarts; };
        e.initializeWindow = [this](QWidget* window) { initializedWindows.push_back(window); };
        e.rootView.window = WindowControl::inert();
        e.rootView.splash.timeScale = 1;  // the splash stays while the test looks
        e.rootView.splash.checkIntegrity = [] { return EnvironmentStatus{true, true, true}; };
        e.preferredLanguages = {QStringLiteral("en-US")};
        return e;
    }

    std::vector<std::string> logLines(std::string_view prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : testing::logMessages(*SupportLogger::logFilePath())) {
            if (line.starts_with(prefix)) lines.push_back(line);
        }
        return lines;
    }

    testing::IsolatedDataFolder _folder;
    testing::AppConfigFakes fakes;
    std::shared_ptr<FakePendingRestore> restore;
    int appConfigsCreated = 0;
    int restarts = 0;
    std::vector<QWidget*> initializedWindows;
};

TEST_F(StartupTest, AFailedRestoreIsLoggedWithItsCode) {
    struct Case {
        std::string name;
        std::function<void()> failure;
        bool inCleanup;
        std::string text;
    };
    const std::vector<Case> cases{
        {"portable state error", [] { throw StateError("portable_checksum_invalid"); }, false,
         "portable_checksum_invalid"},
        {"other state error", [] { throw StateError("journal busy"); }, false,
         "portable_startup_restore_failed (StateError)"},
        {"file system", [] {
             throw fs::filesystem_error("cannot move", fs::path("a"), std::make_error_code(std::errc::permission_denied));
         },
         false, "portable_startup_restore_failed (FileSystemError)"},
        {"format", [] { throw FormatError("bad journal"); }, false, "portable_startup_restore_failed (FormatError)"},
        {"cleanup", [] { throw fs::filesystem_error("cannot delete", std::make_error_code(std::errc::io_error)); }, true,
         "portable_startup_restore_failed (FileSystemError)"},
        {"cleanup portable", [] { throw StateError("portable_staging_invalid"); }, true, "portable_staging_invalid"},
        {"anything else", [] { throw 42; }, false, "portable_startup_restore_failed (UnknownError)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(*SupportLogger::logFilePath());
        FakePendingRestore service;
        if (c.inCleanup) {
            service.cleanup = c.failure;
        } else {
            service.apply = [&c]() -> std::optional<PortableRestoreStartupResult> {
                c.failure();
                return std::nullopt;
            };
        }
        const PendingRestoreOutcome outcome = runPendingRestore(service);
        EXPECT_TRUE(outcome.failed);
        EXPECT_EQ(outcome.failureText, c.text);
        EXPECT_EQ(logLines("PortableBackup:"),
                  std::vector<std::string>{"PortableBackup: ERROR startup restore | Bad state: " + c.text});
        // A failing restore never reaches the clean-up.
        EXPECT_EQ(service.calls.size(), c.inCleanup ? 2u : 1u);
    }
}

TEST_F(StartupTest, AFinishedRestoreIsHandedOverAndTheCleanUpFollows) {
    restore->apply = [] { return PortableRestoreStartupResult{"org-restored"}; };
    const PendingRestoreOutcome outcome = runPendingRestore(*restore);
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(restore->calls, (std::vector<std::string>{"apply", "cleanup"}));
    EXPECT_EQ(StartupRestore::get(), PortableRestoreStartupResult{"org-restored"});

    // Nothing staged: nothing handed over.
    StartupRestore::clear();
    restore->apply = [] { return std::nullopt; };
    EXPECT_FALSE(runPendingRestore(*restore).failed);
    EXPECT_EQ(StartupRestore::get(), std::nullopt);
}

TEST_F(StartupTest, AFailedRestoreShowsOnlyTheRestartScreen) {
    restore->apply = []() -> std::optional<PortableRestoreStartupResult> {
        throw StateError("portable_restore_journal_invalid");
    };
    auto started = startApplication(environment());
    ASSERT_NE(started->restartScreen(), nullptr);
    EXPECT_EQ(started->rootView(), nullptr);
    EXPECT_EQ(started->appConfig(), nullptr);
    EXPECT_EQ(appConfigsCreated, 0) << "no configuration is read on this run";
    EXPECT_EQ(restore->calls, std::vector<std::string>{"apply"});
    EXPECT_EQ(initializedWindows, std::vector<QWidget*>{started->window()});
    EXPECT_EQ(started->window()->findChildren<ScreenStack*>().size(), 0u) << "no other screen can be reached";

    started->restartScreen()->findChild<QPushButton*>(QStringLiteral("restartButton"))->click();
    EXPECT_EQ(restarts, 1);
    // The way out of a restore that fails at every start: set it aside, then start again.
    started->restartScreen()->findChild<QPushButton*>(QStringLiteral("startWithCurrentDataButton"))->click();
    EXPECT_EQ(restore->calls, (std::vector<std::string>{"apply", "abandon"}));
    EXPECT_EQ(restarts, 2);
}

TEST_F(StartupTest, WithoutAFailureTheRootViewStartsWithTheSplashBesideAppConfigsInitialisation) {
    auto started = startApplication(environment());
    ASSERT_NE(started->rootView(), nullptr);
    EXPECT_EQ(started->restartScreen(), nullptr);
    EXPECT_EQ(appConfigsCreated, 1);
    EXPECT_EQ(initializedWindows, std::vector<QWidget*>{started->window()});
    EXPECT_NE(qobject_cast<SplashScreen*>(started->rootView()->screens()->currentWidget()), nullptr);
    started->waitForConfigInitialization();
    EXPECT_FALSE(started->appConfig()->isLoading());
    EXPECT_EQ(restore->calls, (std::vector<std::string>{"apply", "cleanup"}));
}

// A restore the last start left unfinished was rolled back: the window says so, and where the
// unfinished data went; a normal start says nothing.
TEST_F(StartupTest, ARolledBackRestoreIsToldWithTheFolderItWasSetAsideIn) {
    {
        auto started = startApplication(environment());
        QApplication::processEvents();
        EXPECT_EQ(started->window()->findChild<QMessageBox*>(QStringLiteral("restoreInterruptedNotice")), nullptr);
        started->waitForConfigInitialization();
    }
    restore->interrupted = ".local-failed-1734500000000000";
    auto started = startApplication(environment());
    QApplication::processEvents();
    auto* notice = started->window()->findChild<QMessageBox*>(QStringLiteral("restoreInterruptedNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("The last restore did not finish")));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("\".local-failed-1734500000000000\"")));
    started->waitForConfigInitialization();
}

// Rolled back with nothing set aside: no folder to name, only that the data is as before.
TEST_F(StartupTest, ARolledBackRestoreThatSetNothingAsideNamesNoFolder) {
    restore->interrupted = "";
    auto started = startApplication(environment());
    QApplication::processEvents();
    auto* notice = started->window()->findChild<QMessageBox*>(QStringLiteral("restoreInterruptedNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("The last restore did not finish and was rolled back: your data is as it "
                                             "was before."));
    started->waitForConfigInitialization();
}

TEST(StartupFoundation, ReportsTheEngineAndItsEncryptionLayer) {
    const std::string version = sqlCipherRuntimeVersion();
    EXPECT_NE(version.find("SQLCipher "), std::string::npos) << version;
    EXPECT_TRUE(version.starts_with("3.")) << version;
}

TEST(StartupFoundation, LoadingTheZoneDataLeavesTheMachinesLocalZoneAlone) {
    std::unique_ptr<icu::TimeZone> previous(icu::TimeZone::createDefault());
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Asia/Kolkata"));
    loadTimeZones();
    std::unique_ptr<icu::TimeZone> after(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    after->getID(id);
    std::string text;
    id.toUTF8String(text);
    icu::TimeZone::adoptDefault(previous.release());
    EXPECT_EQ(text, "Asia/Kolkata");
    EXPECT_TRUE(TimezoneUtils::isValidTimezone("America/St_Johns"));
}

class ScheduledReportRunnerSession : public testing::AppConfigTest {};

TEST_F(ScheduledReportRunnerSession, TheDashboardKeysItsRunnerByTheRepositorysScope) {
    auto config = make();
    config->setSessionUser({.userId = "u1",
                            .email = "desk@library.example",
                            .role = "staff",
                            .permissions = std::vector<std::string>{"scheduled_reports.run"}});
    DashboardSessionSeams seams = DashboardSessionSeams::idle();
    installScheduledReportRunner(seams, *config);

    const auto inputs = DashboardScopeInputs::of(*config);
    const std::string before = seams.reportingScopeKey(inputs);
    EXPECT_EQ(before, "AppMode.local:local-organization:desk@library.example:null:scheduled_reports.run");
    // A permission the dashboard's own inputs do not hold still restarts the runner.
    config->setSessionUser({.userId = "u1",
                            .email = "desk@library.example",
                            .role = "staff",
                            .permissions = std::vector<std::string>{"scheduled_reports.run", "accounts.view"}});
    EXPECT_NE(seams.reportingScopeKey(DashboardScopeInputs::of(*config)), before);
    EXPECT_NE(seams.createRunner(inputs), nullptr);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
