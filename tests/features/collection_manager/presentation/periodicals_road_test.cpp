#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QThreadPool>
#include <QToolButton>

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "core/services/user_preference_backend.h"
#include "core/utils/background_executor.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/collection_view_toggle.h"
#include "core/widgets/screen_stack.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_repository_backend.h"
#include "features/collection_manager/presentation/periodicals/periodicals_page.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "support/dashboard_route.h"
#include "support/app_config_fakes.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class ForgetfulThemePreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return {}; }
};

// A librarian in local mode opens Periodicals from the dashboard, then works on the titles of
// the catalogue store.
class PeriodicalsRoad : public ItemCreationStoreTest {
protected:
    void SetUp() override {
        ItemCreationStoreTest::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = "1", .name = "Rahim Uddin", .email = "rahim@city-lib.org", .role = "admin"});
        config->setLastLoginUserId("rahim@city-lib.org");
        options.library = [this] { return library; };
        options.auth = [this] { return auth; };
        options.session = [] { return std::shared_ptr<CloudSessionService>(); };
        options.preferences = [this]() -> UserPreferenceBackend& { return themePreferences; };
        makeDashboardRoute(stack, *config, options, QSize(1280, 800));
    }
    void TearDown() override {
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocalizationScope::setLanguage("en");
        ItemCreationStoreTest::TearDown();
    }

    void addTitle(CollectionItemRepository& items, const std::string& title) {
        Json item = payload(title, {"L1"}, copyRows(1, title + "-"));
        item["materialTypeKey"] = "newspaper";
        item["materialTypeName"] = "Newspaper";
        item["dataFields"]["periodical"] = Json{{"frequency", "Daily"}};
        items.create(item);
    }

    std::shared_ptr<CollectionItemRepository> storeItems() {
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Local; };
        backend.tenantId = [] { return std::optional<std::string>("local-organization"); };
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backend.background = std::make_shared<ManualBackgroundExecutor>();
        backend.hasPermission = [](std::string_view) { return true; };
        return std::make_shared<CollectionItemRepository>(std::move(backend));
    }

    // The page as the dashboard makes it, over the test store and an in-memory preference.
    std::unique_ptr<PeriodicalsPage> openOnStore(const std::shared_ptr<CollectionItemRepository>& items) {
        CollectionsPageServices services;
        services.items = items;
        services.loadMaterialTypes = [] { return CollectionMaterialTypeLoadResult{}; };
        services.preferenceOrganization = [] { return std::string("local-organization"); };
        services.readPreference = [this](const std::string& key) -> std::optional<Json> {
            const auto it = saved.find(key);
            return it == saved.end() ? std::nullopt : std::optional<Json>(it->second);
        };
        services.writePreference = [this](const std::string& key, const Json& value) { saved[key] = value; };
        services.activeLibraryId = [] { return std::string("L1"); };
        auto page = std::make_unique<PeriodicalsPage>(services, [] { return CalendarDate{2024, 5, 10}; }, "");
        page->resize(1280, 800);
        page->show();
        settle(*page);
        return page;
    }

    PeriodicalsPage* openPeriodicals(DashboardScreen* dashboard) {
        dashboard->openWorkspacePage(NavigationTarget{.page = "PeriodicalsPage", .view = "all"}, QStringLiteral("Periodicals"));
        auto* page = dashboard->findChild<PeriodicalsPage*>();
        EXPECT_NE(page, nullptr);
        if (page) settle(*page);
        return page;
    }

    static void settle(PeriodicalsPage& page) {
        EXPECT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return !page.items().loading() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        }));
        processEventsFor(20);
    }

    IsolatedDataFolder folder;
    std::map<std::string, Json> saved;  // touched on the UI thread only (writes land there after the worker)
    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<StubLibraryService> library = std::make_shared<StubLibraryService>();
    std::shared_ptr<StubAuthService> auth = std::make_shared<StubAuthService>();
    ForgetfulThemePreferences themePreferences;
    DashboardScreenOptions options;
    std::unique_ptr<ScreenStack> stack;
};

}  // namespace

TEST_F(PeriodicalsRoad, SearchExactSwitchToGridAndTheGridIsKeptOnReopen) {
    // The dashboard's "Periodicals" entry opens the page itself, not a placeholder.
    stack->show();
    auto* dashboard = qobject_cast<DashboardScreen*>(stack->showRoute(QString::fromLatin1(AppRoutes::dashboard)));
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return dashboard->organizationContextSettled(); }));
    auto* fromDashboard = openPeriodicals(dashboard);
    ASSERT_NE(fromDashboard, nullptr);
    EXPECT_TRUE(fromDashboard->isVisible());

    auto items = storeItems();
    addTitle(*items, "Daily Star");
    addTitle(*items, "Daily Star Weekend");
    addTitle(*items, "Prothom Alo");
    auto page = openOnStore(items);
    ASSERT_EQ(page->items().rows().size(), 3u);
    page->matchModeBox()->setCurrentIndex(page->matchModeBox()->findData(QStringLiteral("exact")));
    emit page->matchModeBox()->activated(page->matchModeBox()->currentIndex());
    QTest::keyClick(page.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(page->searchBox()->hasFocus());
    QTest::keyClicks(page->searchBox(), "daily star");
    QTest::keyClick(page->searchBox(), Qt::Key_Return);
    settle(*page);
    ASSERT_EQ(page->items().rows().size(), 1u);
    EXPECT_EQ(page->items().rows().front().title, "Daily Star");

    QTest::mouseClick(page->viewToggle()->gridButton(), Qt::LeftButton);
    settle(*page);
    EXPECT_TRUE(page->grid()->isVisible());
    page.reset();

    auto reopened = openOnStore(items);
    EXPECT_EQ(reopened->viewMode(), "grid");
    EXPECT_TRUE(reopened->grid()->isVisible());
    EXPECT_EQ(reopened->items().rows().size(), 3u);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
