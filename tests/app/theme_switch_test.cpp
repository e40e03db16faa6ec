#include <QMenu>
#include <QMouseEvent>
#include <QThreadPool>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <fstream>

#include "app/brevant_shelvora_app.h"
#include "core/config/app_config.h"
#include "core/config/paths.h"
#include "core/services/fake_user_preference_backend.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/header_preference_controls.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/dashboard/presentation/shell_header.h"
#include "support/app_config_fakes.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

// The whole window: the root view applies the theme to the application, the dashboard and the
// pages opened from it carry the header's theme control.
class ThemeSwitchTest : public UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        std::ofstream(PathHelper::getConfigFile()) << R"({"is_setup_complete": true, "theme_mode": "ThemeMode.light"})";
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        library->tenants = {{"t1", "City Library", std::nullopt}};
        Library central;
        central.id = "b1";
        central.name = "Central";
        central.createdAt = "2024-01-01";
        library->libraries = {central};
        library->dna.status = "completed";
        options.window = WindowControl::inert();
        options.dashboard.library = [this] { return library; };
        options.dashboard.auth = [this] { return auth; };
        options.dashboard.session = [] { return std::shared_ptr<CloudSessionService>(); };
        options.dashboard.preferences = [this]() -> UserPreferenceBackend& { return preferences; };
        options.dashboard.inbox = [] { return DashboardInboxPort{}; };
        config->setSessionUser({.userId = "1", .name = "Rahim Uddin", .email = "rahim@city-lib.org", .role = "admin"});
    }
    void TearDown() override {
        root.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        UiStateFixture::TearDown();
    }

    // Chooses the other theme as a librarian does: opens the menu and releases the pointer on
    // the entry; then waits until the application wears it.
    void clickOtherTheme(HeaderPreferenceControls* controls) {
        const ThemeMode target = config->themeMode() == ThemeMode::Dark ? ThemeMode::Light : ThemeMode::Dark;
        QMenu* menu = controls->themeMenu();
        menu->popup(controls->themeButton()->mapToGlobal(QPoint(0, controls->themeButton()->height())));
        ASSERT_TRUE(processEventsUntil([&] { return menu->isVisible(); }));
        const QString name = QStringLiteral("header-theme-option-") + QString::fromUtf8(themeModeName(target).data());
        QWidget* entry = menu->findChild<QWidget*>(name);
        ASSERT_NE(entry, nullptr);
        const QPoint centre = entry->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, entry->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(entry, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, entry->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(entry, &release);
        ASSERT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone();
            return config->themeMode() == target && AppTheme::isDarkActive() == (target == ThemeMode::Dark) &&
                   !controls->isSaving();
        }));
        processEventsFor(50);
        EXPECT_EQ(SnackBar::current(controls), nullptr) << "the choice was saved";
        EXPECT_EQ(preferences.stored("rahim@city-lib.org", "interface.theme"),
                  nlohmann::ordered_json(std::string(themeModeName(target))));
    }

    HeaderPreferenceControls* pageControls(DashboardScreen* dashboard) {
        auto* header = dashboard->currentPage()->findChild<MainPageHeader*>();
        return header && header->normalHeader() ? header->normalHeader()->preferenceControls() : nullptr;
    }

    IsolatedDataFolder _folder;
    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<StubLibraryService> library = std::make_shared<StubLibraryService>();
    std::shared_ptr<StubAuthService> auth = std::make_shared<StubAuthService>();
    FakeUserPreferenceBackend preferences;
    RootViewOptions options;
    std::unique_ptr<BrevantShelvoraApp> root;
};

TEST_F(ThemeSwitchTest, TheHeaderThemeControlSwitchesOnTheDashboardAndOnPagesInEveryLanguage) {
    root = std::make_unique<BrevantShelvoraApp>(*config, options);
    root->resize(1280, 800);
    root->show();
    auto* dashboard = qobject_cast<DashboardScreen*>(root->screens()->showRoute(QString::fromLatin1(AppRoutes::dashboard)));
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return dashboard->organizationContextSettled(); }));

    for (const char* language : {"en", "bn", "ar"}) {
        SCOPED_TRACE(language);
        config->setLanguage(language);
        ASSERT_TRUE(processEventsUntil([&] { return LocalizationScope::currentLanguage() == language; }));
        clickOtherTheme(dashboard->header()->preferenceControls());
        if (HasFatalFailure()) return;
        for (const char* page : {"CollectionsPage", "LibrariesPage"}) {
            SCOPED_TRACE(page);
            dashboard->openWorkspacePage(NavigationTarget{.page = page}, QString::fromLatin1(page));
            HeaderPreferenceControls* controls = pageControls(dashboard);
            ASSERT_NE(controls, nullptr);
            processEventsFor(50);
            clickOtherTheme(controls);
            if (HasFatalFailure()) return;
            QThreadPool::globalInstance()->waitForDone();
            dashboard->currentPage()->findChild<MainPageHeader*>()->normalHeader()->backButton()->click();
            processEventsFor(30);
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
