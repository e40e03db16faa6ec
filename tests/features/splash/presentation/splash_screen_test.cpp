#include "features/splash/presentation/splash_screen.h"

#include <QDate>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/config/paths.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_soundness.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/recording_indicator.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/splash/presentation/system_maintenance_screen.h"
#include "features/startup/presentation/repair_screen.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using testing::processEventsFor;
using testing::processEventsUntil;

constexpr EnvironmentStatus kHealthy{true, true, true};

// The application state as the splash sees it. isLoading answers true for the first
// `loadingChecks` questions (-1: always).
struct FakeStartup {
    int loadingChecks = 0;
    bool setupComplete = true;
    bool configExists = true;
    AppMode mode = AppMode::Local;
    int reads = 0;
    // Why the local database did not open; none: it did.
    std::function<std::optional<StoreOpenFailure>()> storeFailure;

    SplashStartupState state() {
        SplashStartupState s;
        s.isLoading = [this] {
            ++reads;
            if (loadingChecks < 0) return true;
            return loadingChecks-- > 0;
        };
        s.isSetupComplete = [this] { ++reads; return setupComplete; };
        s.configFileExists = [this] { ++reads; return configExists; };
        s.mode = [this] { ++reads; return mode; };
        s.storeFailure = [this]() -> std::optional<StoreOpenFailure> {
            return storeFailure ? storeFailure() : std::nullopt;
        };
        return s;
    }
};

// A window of screens like the root view's, with marker screens for the routes the splash leads
// to, and the support log switched on in an isolated data folder.
class SplashScreenTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        std::ofstream(PathHelper::getDataDirectory() / SupportLogger::kMarkerFileName);
        SupportLogger::init();
        for (const char* route : {AppRoutes::setupWizard, AppRoutes::login, AppRoutes::home}) {
            _stack.setRoute(QString::fromLatin1(route), [route] {
                auto* marker = new QWidget;
                marker->setObjectName(QString::fromLatin1(route));
                return marker;
            });
        }
        _options.timeScale = 0;
        _options.checkIntegrity = [this] { return environment; };
        _options.softwareVersion = [] { return std::string("26.0.1+7"); };
        _options.window = WindowControl::inert();
        _options.window.hide = [this] {
            ++hides;
            if (hideFailure) throw std::runtime_error(*hideFailure);
        };
        _options.window.setToSplash = [this] { ++splashForms; };
    }

    SplashScreen* showSplash() {
        auto* splash = new SplashScreen(startup.state(), _options);
        _stack.addWidget(splash);
        _stack.setCurrentWidget(splash);
        return splash;
    }

    // Runs the splash until it has put another screen in its place; answers that screen.
    QWidget* runToEnd() {
        lastSplash = showSplash();
        EXPECT_TRUE(processEventsUntil([this] { return !qobject_cast<SplashScreen*>(_stack.currentWidget()); }));
        processEventsFor(20);
        return _stack.currentWidget();
    }

    std::vector<std::string> splashLog() const {
        std::vector<std::string> lines;
        for (const std::string& line : testing::logMessages(*SupportLogger::logFilePath())) {
            if (line.starts_with("SplashScreen:")) lines.push_back(line);
        }
        return lines;
    }

    testing::IsolatedDataFolder _folder;
    ScreenStack _stack;
    SplashOptions _options;
    QPointer<SplashScreen> lastSplash;
    FakeStartup startup;
    EnvironmentStatus environment = kHealthy;
    std::optional<std::string> hideFailure;
    int hides = 0;
    int splashForms = 0;
};

TEST_F(SplashScreenTest, RoutesToSetupUntilSetupIsCompleteAndTheFileExistsOtherwiseToLogin) {
    struct Case {
        bool setupComplete;
        bool configExists;
        AppMode mode;
        const char* route;
    };
    const std::vector<Case> cases{
        {false, true, AppMode::Local, AppRoutes::setupWizard},
        {true, false, AppMode::Local, AppRoutes::setupWizard},
        {false, false, AppMode::Cloud, AppRoutes::setupWizard},
        {true, true, AppMode::Local, AppRoutes::login},
        {true, true, AppMode::Cloud, AppRoutes::login},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.route) + " setup=" + std::to_string(c.setupComplete) +
                     " file=" + std::to_string(c.configExists) + " mode=" + std::string(appModeName(c.mode)));
        startup = FakeStartup{0, c.setupComplete, c.configExists, c.mode};
        hides = 0;
        splashForms = 0;
        QWidget* next = runToEnd();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->objectName(), QString::fromLatin1(c.route));
        EXPECT_EQ(splashForms, 1);
        // Only the wizard gets a hidden window to size and show; login keeps the splash form.
        EXPECT_EQ(hides, c.route == AppRoutes::setupWizard ? 1 : 0);
        EXPECT_TRUE(lastSplash.isNull()) << "the splash leaves the stack and is gone";
    }
}

TEST_F(SplashScreenTest, WritesTheStartUpStepsToTheSupportLogInOrder) {
    startup = FakeStartup{2, true, true, AppMode::Cloud};
    runToEnd();
    startup = FakeStartup{0, false, true, AppMode::Local};
    runToEnd();
    EXPECT_EQ(splashLog(), (std::vector<std::string>{
                               "SplashScreen: Checking environment integrity...",
                               "SplashScreen: Integrity OK.",
                               "SplashScreen: Waiting for config to load...",
                               "SplashScreen: Config loaded (attempts: 2).",
                               "SplashScreen: Checking setup state: isSetupComplete=true, configFileExists=true",
                               "SplashScreen: App Mode: AppMode.cloud",
                               "SplashScreen: Redirecting to Login (Cloud setup).",
                               "SplashScreen: Checking environment integrity...",
                               "SplashScreen: Integrity OK.",
                               "SplashScreen: Waiting for config to load...",
                               "SplashScreen: Config loaded (attempts: 0).",
                               "SplashScreen: Checking setup state: isSetupComplete=false, configFileExists=true",
                               "SplashScreen: Redirecting to Setup Wizard (Incomplete setup).",
                           }));
}

TEST_F(SplashScreenTest, WaitsForTheConfigurationAndTheStoreForAsLongAsTheyLoad) {
    struct Case {
        int loadingChecks;
        bool setupComplete;
        std::string attemptsLine;
        const char* route;
    };
    const std::vector<Case> cases{
        {0, true, "SplashScreen: Config loaded (attempts: 0).", AppRoutes::login},
        {5, true, "SplashScreen: Config loaded (attempts: 5).", AppRoutes::login},
        // A store that takes longer than the twenty waits: the form comes only once it is open.
        {60, true, "SplashScreen: Config loaded (attempts: 60).", AppRoutes::login},
        {60, false, "SplashScreen: Config loaded (attempts: 60).", AppRoutes::setupWizard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attemptsLine + " checks=" + std::to_string(c.loadingChecks));
        fs::remove(*SupportLogger::logFilePath());
        startup = FakeStartup{c.loadingChecks, c.setupComplete, true, AppMode::Local};
        QWidget* next = runToEnd();
        EXPECT_EQ(next->objectName(), QString::fromLatin1(c.route));
        const auto lines = splashLog();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.attemptsLine), lines.end());
        const bool said = std::find(lines.begin(), lines.end(), "SplashScreen: Still opening the local database...") !=
                          lines.end();
        EXPECT_EQ(said, c.loadingChecks >= SplashScreen::kMaxConfigPolls);
    }

    // Still loading: the splash stays, saying what it waits for in the active language.
    for (const char* language : {"en", "ar"}) {
        LocalizationScope::setLanguage(language);
        startup = FakeStartup{-1, true, true, AppMode::Local};
        SplashScreen* splash = showSplash();
        EXPECT_TRUE(processEventsUntil([&] { return startup.reads > 3 * SplashScreen::kMaxConfigPolls; }));
        EXPECT_EQ(_stack.currentWidget(), splash);
        EXPECT_EQ(splash->findChild<QLabel*>(QStringLiteral("splashInitializing"))->text(),
                  LocalizationScope::text(LocalizationScope::current().splash_openingDatabase()));
        _stack.removeWidget(splash);
        delete splash;
    }
    LocalizationScope::setLanguage("en");
}

TEST_F(SplashScreenTest, AFailedMachineCheckOpensTheRepairScreenWithoutAskingTheConfiguration) {
    const std::vector<EnvironmentStatus> statuses{
        {true, true, false},
        {false, true, true},
        {false, false, false},
    };
    for (const EnvironmentStatus& status : statuses) {
        SCOPED_TRACE(status.toString());
        fs::remove(*SupportLogger::logFilePath());
        environment = status;
        startup = FakeStartup{0, true, true, AppMode::Local};
        auto* repair = qobject_cast<RepairScreen*>(runToEnd());
        ASSERT_NE(repair, nullptr);
        EXPECT_EQ(repair->status(), status);
        EXPECT_EQ(startup.reads, 0);
        EXPECT_EQ(splashLog(), (std::vector<std::string>{"SplashScreen: Checking environment integrity...",
                                                          "SplashScreen: Integrity FAILED: " + status.toString()}));
    }
}

// The real local store on database files that do not open, its failure handed to the splash the
// way the application state hands it over, while the state's loading never finishes.
TEST_F(SplashScreenTest, ADatabaseThatDoesNotOpenLeadsToTheRepairScreenWithItsReason) {
    using Kind = StoreOpenFailure::Kind;
    using testing::kKeyA;
    const fs::path file = PathHelper::getDataDirectory() / "local" / "shelvora.sqlite";
    const MigrationList migrations{testing::migration("2026_01_01_000001_first")};
    const auto options = [&] {
        auto o = testing::storeOptions(file, std::make_shared<testing::FixedKeyProvider>(kKeyA));
        o.migrations = [migrations] { return migrations; };
        return o;
    };
    // A database as this build leaves it, then changed.
    const auto storeFile = [&](const std::function<void()>& change) {
        {
            SqliteDatabase store(options());
            store.init();
        }
        change();
    };
    struct Case {
        const char* name;
        const char* language;
        std::function<void()> make;
        Kind kind;
        QString reason;
    };
    const std::vector<Case> cases{
        {"another key", "en",
         [&] { testing::openDirect(file, testing::kKeyB).execute("CREATE TABLE books (title TEXT)"); },
         Kind::Unreadable,
         QStringLiteral("Shelvora could not unlock the library database with this computer's database key. The key "
                        "setting may have changed, or the database file is damaged.")},
        {"garbage", "en", [&] { std::ofstream(file, std::ios::binary) << std::string(8192, '#'); }, Kind::Unreadable,
         QStringLiteral("Shelvora could not unlock the library database with this computer's database key. The key "
                        "setting may have changed, or the database file is damaged.")},
        {"truncated", "en", [&] { storeFile([&] { fs::resize_file(file, fs::file_size(file) / 2); }); }, Kind::Damaged,
         QStringLiteral("The library database file is damaged or incomplete, so Shelvora cannot open it safely.")},
        {"newer schema", "en",
         [&] {
             storeFile([&] {
                 testing::openDirect(file, kKeyA)
                     .execute("UPDATE sys_metadata SET value = '2099_01_01_000001_future' WHERE key = 'schema_version'");
             });
         },
         Kind::NewerSchema,
         QStringLiteral("The library database was last used by a newer version of Shelvora. This version cannot open "
                        "it without risking your data.")},
        {"truncated, Arabic", "ar", [&] { storeFile([&] { fs::resize_file(file, fs::file_size(file) / 2); }); },
         Kind::Damaged, QStringLiteral("ملف قاعدة بيانات المكتبة تالف أو غير مكتمل، لذلك لا يستطيع Shelvora فتحه بأمان.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalizationScope::setLanguage(c.language);
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        c.make();
        fs::remove(*SupportLogger::logFilePath());
        SqliteDatabase store(options());
        EXPECT_ANY_THROW(store.init());

        startup = FakeStartup{-1, true, true, AppMode::Local};
        startup.storeFailure = [&store] { return store.openFailure(); };
        auto* repair = qobject_cast<RepairScreen*>(runToEnd());
        ASSERT_NE(repair, nullptr);
        ASSERT_TRUE(repair->storeFailure().has_value());
        EXPECT_EQ(repair->storeFailure()->kind, c.kind);
        auto* reason = repair->findChild<QLabel*>(QStringLiteral("storeFailureReason"));
        ASSERT_NE(reason, nullptr);
        EXPECT_EQ(reason->text(), c.reason);
        EXPECT_NE(repair->findChild<QPushButton*>(QStringLiteral("copyDetailsButton")), nullptr);

        // Shown at once, without waiting out the configuration or going on to the login screen.
        const auto lines = splashLog();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "SplashScreen: Local database FAILED: " +
                                    std::string(StoreOpenFailure::code(c.kind)) + ": " + *store.lastInitError());
        for (const std::string& line : lines) EXPECT_FALSE(line.starts_with("SplashScreen: Config loaded")) << line;
        _stack.removeWidget(repair);
        delete repair;
    }
}

// After a crash the store opens at once and reads the whole file in the background: damage it finds
// while the splash still shows leads to the repair screen as a failed opening does.
TEST_F(SplashScreenTest, DamageTheCheckAfterACrashFindsLeadsToTheRepairScreen) {
    const fs::path file = PathHelper::getDataDirectory() / "local" / "shelvora.sqlite";
    const MigrationList migrations{testing::migration("2026_01_01_000001_first")};
    const auto options = [&] {
        auto o = testing::storeOptions(file, std::make_shared<testing::FixedKeyProvider>(testing::kKeyA));
        o.migrations = [migrations] { return migrations; };
        return o;
    };
    fs::create_directories(file.parent_path());
    {
        SqliteDatabase store(options());
        store.init();
        // Enough pages that the middle of the file lies among leaves no cheap check reads.
        store.withConnection([](sqlite::Connection& db) {
            db.execute("CREATE TABLE books (title TEXT)");
            db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                       "INSERT INTO books (title) SELECT hex(zeroblob(1500)) FROM n");
        });
    }
    {
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(fs::file_size(file) / 2 / 4096 * 4096));
        out << std::string(4096, '\x5a');
    }
    std::ofstream(store_soundness::sessionMarkerPath(file)).close();
    SqliteDatabase store(options());
    ASSERT_NO_THROW(store.init());
    store.waitForWholeFileCheckForTesting();

    // As start-up reads it: the opening's failure, else the check's finding.
    startup = FakeStartup{-1, true, true, AppMode::Local};
    startup.storeFailure = [&store] {
        if (auto failure = store.openFailure()) return failure;
        return store.wholeFileDamage();
    };
    auto* repair = qobject_cast<RepairScreen*>(runToEnd());
    ASSERT_NE(repair, nullptr);
    ASSERT_TRUE(repair->storeFailure().has_value());
    EXPECT_EQ(repair->storeFailure()->kind, StoreOpenFailure::Kind::Damaged);
    auto* reason = repair->findChild<QLabel*>(QStringLiteral("storeFailureReason"));
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->text(),
              QStringLiteral("The library database file is damaged or incomplete, so Shelvora cannot open it safely."));
}

TEST_F(SplashScreenTest, AFailureAfterTheCheckEndsOnTheMaintenanceScreenInTheActiveLanguage) {
    LocalizationScope::setLanguage("bn");
    startup = FakeStartup{0, false, true, AppMode::Local};
    hideFailure = "the window is gone";
    auto* maintenance = qobject_cast<SystemMaintenanceScreen*>(runToEnd());
    ASSERT_NE(maintenance, nullptr);
    EXPECT_EQ(maintenance->message(), QStringLiteral("সিস্টেম রক্ষণাবেক্ষণ প্রয়োজন। সাপোর্টে যোগাযোগ করুন।"));
    const auto lines = splashLog();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "SplashScreen: FATAL Error: the window is gone");
}

TEST_F(SplashScreenTest, ASplashNoLongerShownStopsWhereItIs) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    _options.checkIntegrity = [released] {
        released.wait();
        return kHealthy;
    };
    SplashScreen* splash = showSplash();
    ASSERT_TRUE(processEventsUntil([this] { return splashLog().size() == 1; }));
    auto* other = new QWidget;
    ASSERT_TRUE(_stack.replace(splash, other));
    release.set_value();
    processEventsFor(200);
    EXPECT_EQ(_stack.currentWidget(), other);
    EXPECT_EQ(splashLog(), std::vector<std::string>{"SplashScreen: Checking environment integrity..."});
    EXPECT_EQ(startup.reads, 0);
}

TEST_F(SplashScreenTest, ALongPressOnTheLogoSwitchesTheDiagnosticLogOnAndOff) {
    // Real waits: the splash stays during its first four seconds, long enough for two presses.
    _options.timeScale = 1;
    SplashScreen* splash = showSplash();
    _stack.resize(800, 600);
    _stack.show();
    auto* logo = splash->findChild<QWidget*>(QStringLiteral("splashLogo"));
    ASSERT_NE(logo, nullptr);
    const fs::path marker = PathHelper::getDataDirectory() / SupportLogger::kMarkerFileName;

    const auto longPress = [&](const QString& expected) {
        const QPointF at(20, 20);
        QMouseEvent press(QEvent::MouseButtonPress, at, logo->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(logo, &press);
        const bool shown = processEventsUntil([&] {
            const SnackBar* bar = SnackBar::current(splash);
            return bar && bar->text() == expected;
        });
        QMouseEvent release(QEvent::MouseButtonRelease, at, logo->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(logo, &release);
        return shown;
    };

    EXPECT_TRUE(longPress(QStringLiteral("System diagnostic mode: OFF")));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(splash->recordingIndicator()->isRecording());

    EXPECT_TRUE(longPress(QStringLiteral("System diagnostic mode: ON")));
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_TRUE(splash->recordingIndicator()->isRecording());

    // A short press does nothing.
    const QPointF at(20, 20);
    QMouseEvent press(QEvent::MouseButtonPress, at, logo->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, logo->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(logo, &press);
    QCoreApplication::sendEvent(logo, &release);
    processEventsFor(SplashScreen::kLongPressMs + 200);
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_EQ(_stack.currentWidget(), splash) << "still within the first four seconds";
}

TEST_F(SplashScreenTest, ShowsTheProgressLineAndTheVersionInTheActiveLanguage) {
    struct Case {
        const char* language;
        std::string softwareVersion;
        bool throwsVersion;
        QString initializing;
        QString version;  // empty: no version line
    };
    const std::vector<Case> cases{
        {"en", "26.0.1+7", false, QStringLiteral("Initializing..."), QStringLiteral("Version 26.0.1")},
        {"bn", "26.0.1", false, QStringLiteral("প্রস্তুত হচ্ছে..."), QStringLiteral("ভার্সন 26.0.1")},
        {"ar", "", true, QStringLiteral("جار التهيئة..."), QString()},
    };
    _options.timeScale = 1;  // the splash stays while the footer is read
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LocalizationScope::setLanguage(c.language);
        _options.softwareVersion = [c]() -> std::string {
            if (c.throwsVersion) throw std::runtime_error("no package information");
            return c.softwareVersion;
        };
        SplashScreen* splash = showSplash();
        auto* progress = splash->findChild<QProgressBar*>(QStringLiteral("splashProgress"));
        auto* initializing = splash->findChild<QLabel*>(QStringLiteral("splashInitializing"));
        auto* version = splash->findChild<QLabel*>(QStringLiteral("splashVersion"));
        auto* notice = splash->findChild<QLabel*>(QStringLiteral("splashNotice"));
        // The version is read in the background; a busy machine may take a while to answer.
        if (c.version.isEmpty()) processEventsFor(150);
        else EXPECT_TRUE(processEventsUntil([&] { return version->isVisibleTo(splash); }));
        EXPECT_EQ(progress->minimum(), 0);
        EXPECT_EQ(progress->maximum(), 0) << "indeterminate";
        EXPECT_EQ(initializing->text(), c.initializing);
        EXPECT_EQ(version->isVisibleTo(splash), !c.version.isEmpty());
        if (!c.version.isEmpty()) EXPECT_EQ(version->text(), c.version);
        EXPECT_TRUE(notice->text().startsWith(QString::number(QDate::currentDate().year())));
        _stack.removeWidget(splash);
        delete splash;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
