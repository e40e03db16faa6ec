#pragma once

#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/config/app_config.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/user_preference_backend.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "core/services/backend/backend_manager.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "support/dashboard_route.h"
#include "support/app_config_fakes.h"
#include "support/background_work_wait.h"
#include "support/fake_cloud_api.h"
#include "support/migrated_store_template.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {

// Preferences that keep nothing: a road starts from the defaults.
class ForgetfulPreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return {}; }
};

// The dashboard's pages reach the process-wide local store, which can be set up once per process:
// a road keeps one store in a folder of its own for the life of the process, with the local
// organization's library "L1" ("Main") and whatever `seed` adds on that first call.
inline SqliteDatabase& localRoadStore(const std::function<void(SqliteDatabase&)>& seed = {}) {
    static TemporaryDirectory folder;
    static SqliteDatabase* store = [&] {
        // A copy of the store every migration and the catalogue step have made: init() adopts it.
        seedMigratedStore(folder.path() / "road.sqlite", kKeyA, nullptr, StorePreparation::catalogue);
        SqliteDatabase::configure(storeOptions(folder.path() / "road.sqlite", std::make_shared<FixedKeyProvider>(kKeyA)));
        SqliteDatabase& opened = SqliteDatabase::instance();
        opened.init();
        opened.setCurrentActorContext(true, {}, std::string("local-admin"));
        opened.withConnection([](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name, is_main, created_at) "
                       "VALUES ('L1', 'local-organization', 'Main', 1, '2026-01-01T00:00:00Z')");
        });
        if (seed) seed(opened);
        return &opened;
    }();
    return *store;
}

// Answers a file dialog with the full path typed as its file name; a refusal (the folder still
// being listed) is asked again.
inline DialogAnswers::Step fileDialogAnswer(QString path) {
    return [path](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (!dialog) return false;
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
        return !dialog->isVisible();
    };
}

// The first column of the first row that `sql` answers from the road's store: a number (0 when
// there is no row), or a text (empty when there is none or it is not a text).
inline long long storeNumber(SqliteDatabase& store, const std::string& sql) {
    return store.withConnection([&](sqlite::Connection& db) {
        const auto row = db.queryOne(sql, {});
        return row ? row->begin()->get<long long>() : 0LL;
    });
}
inline std::string storeText(SqliteDatabase& store, const std::string& sql) {
    return store.withConnection([&](sqlite::Connection& db) {
        const auto row = db.queryOne(sql, {});
        return row && row->begin()->is_string() ? row->begin()->get<std::string>() : std::string();
    });
}

// Waits until the page says `idle` and no background work is left, then lets the screen draw.
inline void settleRoad(const std::function<bool()>& idle) {
    EXPECT_TRUE(processEventsUntil([&] {
        QThreadPool::globalInstance()->waitForDone(5);
        return idle() && QThreadPool::globalInstance()->activeThreadCount() == 0;
    }));
    processEventsFor(20);
}

// A librarian's dashboard in local mode over that store, an administrator working in "L1".
class LocalDashboardRoad : public ::testing::Test {
protected:
    struct Librarian {
        std::string sessionUserId = "local-admin";
        // The key the store knows the signed-in user by.
        std::string loginKey = "rahim@city-lib.org";
    };

    void openDashboard(const Librarian& librarian) {
        config = std::make_unique<AppConfig>(appDependencies());
        config->initialize();
        config->setSessionUser(
            {.userId = librarian.sessionUserId, .name = "Rahim Uddin", .email = "rahim@city-lib.org", .role = "admin"});
        config->setLastLoginUserId(librarian.loginKey);
        config->setActiveLibraryId(std::string("L1"));
        Library main;
        main.id = "L1";
        main.name = "Main";
        main.createdAt = "2026-01-01";
        library->libraries = {main};
        library->dna.status = "completed";
        options.library = [this] { return library; };
        options.auth = [this] { return auth; };
        options.session = [] { return std::shared_ptr<CloudSessionService>(); };
        options.preferences = [this]() -> UserPreferenceBackend& { return preferences; };
        dashboard = showDashboardRoute(stack, *config, options, QSize(1280, 800));
        ASSERT_NE(dashboard, nullptr);
    }
    // What the configuration is made with; a road that needs the application's own services
    // gives the real backend manager here.
    virtual AppConfigDependencies appDependencies() { return fakes.dependencies(); }
    void TearDown() override {
        stack.reset();
        waitForScreenWork();
        config.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocalizationScope::setLanguage("en");
    }

    IsolatedDataFolder folder;
    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<StubLibraryService> library = std::make_shared<StubLibraryService>();
    std::shared_ptr<StubAuthService> auth = std::make_shared<StubAuthService>();
    ForgetfulPreferences preferences;
    DashboardScreenOptions options;
    std::unique_ptr<ScreenStack> stack;
    DashboardScreen* dashboard = nullptr;
};

// The same dashboard on the application's own services over the road's store (the circulation
// desk's lookups, the libraries, the catalogue); the backend manager needs a cloud session even in
// local mode.
class LocalApplicationRoad : public LocalDashboardRoad {
protected:
    AppConfigDependencies appDependencies() override {
        BackendManagerDependencies dependencies;
        dependencies.session = cloud.session;
        AppConfigDependencies app = fakes.dependencies();
        app.createBackendManager = makeBackendManagerFactory(dependencies);
        return app;
    }

    FakeCloudApi cloud;
};

}  // namespace shelvora::testing
