#include "app/brevant_shelvora_app.h"
#include "features/dashboard/presentation/dashboard_screen.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "app/startup_placeholder_screen.h"
#include "features/auth/presentation/login_screen.h"
#include "features/setup_wizard/presentation/setup_wizard_screen.h"
#include "features/startup/presentation/repair_screen.h"
#include "core/config/app_config.h"
#include "core/config/paths.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/screen_stack.h"
#include "features/splash/presentation/splash_screen.h"
#include "support/app_config_fakes.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsFor;
using testing::processEventsUntil;

struct WindowCall {
    QString title;
    bool maximize;
    std::optional<QSize> size;
};

// The root view over a real AppConfig that has loaded the given "config.json" in an isolated
// data folder; the window is not moved and the machine check always passes.
class BrevantShelvoraAppTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        _options.window = WindowControl::inert();
        _options.window.setToNormal = [this](const QString& title, bool maximize, std::optional<QSize> size) {
            windowCalls.push_back({title, maximize, size});
        };
        _options.splash.timeScale = 0;
        _options.splash.checkIntegrity = [] { return EnvironmentStatus{true, true, true}; };
        _options.splash.softwareVersion = [] { return std::string("26.0.1"); };
    }

    void loadConfig(std::optional<std::string> configJson) {
        if (configJson) std::ofstream(PathHelper::getConfigFile()) << *configJson;
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
    }

    std::unique_ptr<BrevantShelvoraApp> makeRoot() {
        auto root = std::make_unique<BrevantShelvoraApp>(*config, _options);
        root->resize(800, 600);
        return root;
    }

    testing::IsolatedDataFolder _folder;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    RootViewOptions _options;
    std::vector<WindowCall> windowCalls;
};

TEST_F(BrevantShelvoraAppTest, StartsOnTheSplashAndRoutesToTheSetupWizardOrLogin) {
    struct Case {
        std::optional<std::string> configJson;
        bool wizard;
        QString title;
        bool maximize;
        std::optional<QSize> size;
    };
    const std::vector<Case> cases{
        {std::nullopt, true, QStringLiteral("Brevant Shelvora Setup"), false, QSize(1000, 700)},
        {R"({"is_setup_complete": false})", true, QStringLiteral("Brevant Shelvora Setup"), false, QSize(1000, 700)},
        {R"({"is_setup_complete": true, "mode": "AppMode.cloud"})", false, QStringLiteral("Login to Shelvora"), true,
         std::nullopt},
        {R"({"is_setup_complete": true})", false, QStringLiteral("Login to Shelvora"), true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configJson.value_or("no config.json"));
        std::filesystem::remove(PathHelper::getConfigFile());
        windowCalls.clear();
        loadConfig(c.configJson);
        auto root = makeRoot();
        root->start();
        ASSERT_NE(qobject_cast<SplashScreen*>(root->screens()->currentWidget()), nullptr);
        ASSERT_TRUE(processEventsUntil([&] {
            QWidget* shown = root->screens()->currentWidget();
            return qobject_cast<LoginScreen*>(shown) != nullptr || qobject_cast<SetupWizardScreen*>(shown) != nullptr;
        }));
        QWidget* shown = root->screens()->currentWidget();
        if (c.wizard) {
            auto* wizard = qobject_cast<SetupWizardScreen*>(shown);
            ASSERT_NE(wizard, nullptr);
            EXPECT_EQ(wizard->windowTitleText(), c.title);
        } else {
            ASSERT_NE(qobject_cast<LoginScreen*>(shown), nullptr);
        }
        // The screen brings the window back in its own form.
        ASSERT_TRUE(processEventsUntil([&] { return !windowCalls.empty(); }));
        EXPECT_EQ(windowCalls.front().title, c.title);
        EXPECT_EQ(windowCalls.front().maximize, c.maximize);
        EXPECT_EQ(windowCalls.front().size, c.size);
    }
}

TEST_F(BrevantShelvoraAppTest, HasTheNamedRoutesForLoginAndDashboard) {
    loadConfig(std::nullopt);
    auto root = makeRoot();
    EXPECT_EQ(root->windowTitle(), QStringLiteral("Brevant Shelvora - Easy Library Management software"));
    for (const char* route : {AppRoutes::home, AppRoutes::login, AppRoutes::dashboard}) {
        EXPECT_TRUE(root->screens()->hasRoute(QString::fromLatin1(route))) << route;
    }
    auto* dashboard = qobject_cast<DashboardScreen*>(root->screens()->showRoute(QString::fromLatin1(AppRoutes::dashboard)));
    ASSERT_NE(dashboard, nullptr);
}

TEST_F(BrevantShelvoraAppTest, ArabicIsLaidOutRightToLeftAndTheLanguageFollowsAppConfig) {
    loadConfig(R"({"language": "ar"})");
    _options.splash.timeScale = 1;  // keeps the splash on screen while it is looked at
    auto root = makeRoot();
    root->show();
    root->start();
    auto* splash = qobject_cast<SplashScreen*>(root->screens()->currentWidget());
    ASSERT_NE(splash, nullptr);
    auto* initializing = splash->findChild<QLabel*>(QStringLiteral("splashInitializing"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(splash->isRightToLeft());
    EXPECT_EQ(initializing->text(), QStringLiteral("جار التهيئة..."));

    // Changed from another thread, as AppConfig's own start-up does.
    std::thread([this] { config->setLanguage("bn"); }).join();
    ASSERT_TRUE(processEventsUntil([&] { return initializing->text() == QStringLiteral("প্রস্তুত হচ্ছে..."); }));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(splash->isRightToLeft());

    config->setLanguage("ar");
    ASSERT_TRUE(processEventsUntil([&] { return splash->isRightToLeft(); }));
    EXPECT_EQ(initializing->text(), QStringLiteral("جار التهيئة..."));
}

TEST_F(BrevantShelvoraAppTest, TheThemeFollowsTheThemeMode) {
    loadConfig(R"({"theme_mode": "ThemeMode.dark"})");
    auto root = makeRoot();
    EXPECT_TRUE(AppTheme::isDarkActive());
    config->setThemeMode(ThemeMode::Light);
    ASSERT_TRUE(processEventsUntil([] { return !AppTheme::isDarkActive(); }));
    config->setThemeMode(ThemeMode::Dark);
    ASSERT_TRUE(processEventsUntil([] { return AppTheme::isDarkActive(); }));
}

// Damage the store finds after it opened (heard on another thread) replaces the sign-in form, or
// the dashboard, with the repair screen; the subscription ends with the view.
TEST_F(BrevantShelvoraAppTest, DamageFoundAfterTheStoreOpenedLeadsFromAnyScreenToTheRepairScreen) {
    loadConfig(R"({"is_setup_complete": true})");
    std::function<void(const StoreOpenFailure&)> heard;
    int subscriptions = 0;
    int ended = 0;
    _options.watchStoreDamage = [&](std::function<void(const StoreOpenFailure&)> listener) {
        heard = std::move(listener);
        ++subscriptions;
        return std::function<void()>([&] { ++ended; });
    };
    const StoreOpenFailure damage{StoreOpenFailure::Kind::Damaged, "The local database file is damaged (page 7).",
                                  std::nullopt, std::filesystem::path("/data/local/shelvora.sqlite")};
    for (const char* route : {AppRoutes::login, AppRoutes::dashboard}) {
        SCOPED_TRACE(route);
        {
            auto root = makeRoot();
            root->screens()->showRoute(QString::fromLatin1(route));
            ASSERT_TRUE(heard);
            std::thread([&] { heard(damage); }).join();
            ASSERT_TRUE(processEventsUntil([&] { return qobject_cast<RepairScreen*>(root->screens()->currentWidget()); }));
            const auto* repair = qobject_cast<RepairScreen*>(root->screens()->currentWidget());
            ASSERT_TRUE(repair->storeFailure().has_value());
            EXPECT_EQ(repair->storeFailure()->kind, StoreOpenFailure::Kind::Damaged);
            EXPECT_EQ(repair->storeFailure()->message, damage.message);
            EXPECT_EQ(root->screens()->count(), 1);
            // Heard again (a second finding): the one repair screen stays.
            heard(damage);
            processEventsFor(20);
            EXPECT_EQ(repair, root->screens()->currentWidget());
        }
        EXPECT_EQ(ended, subscriptions);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
