#include <QPushButton>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/config/app_config.h"
#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/user_preference_backend.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/screen_stack.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/settings/presentation/legacy_database_migration_page.h"
#include "support/app_config_fakes.h"
#include "support/legacy_database_fixture.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace legacy_migration;

class ForgetfulPreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return {}; }
};

// The dashboard's pages reach the process-wide local store, set up once per process.
SqliteDatabase& roadStore() {
    static TemporaryDirectory folder;
    static SqliteDatabase* store = [] {
        SqliteDatabase::configure(storeOptions(folder.path() / "road.sqlite", std::make_shared<FixedKeyProvider>(kKeyA)));
        SqliteDatabase& opened = SqliteDatabase::instance();
        opened.init();
        opened.setCurrentActorContext(true, {}, std::string("local-admin"));
        opened.collectionItems().schema().ensureTables();
        opened.withConnection([](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name, is_main, created_at) "
                       "VALUES ('L1', 'local-organization', 'Main', 1, '2026-01-01T00:00:00Z')");
        });
        return &opened;
    }();
    return *store;
}

// An administrator in local mode opens Database Version Migration from the dashboard, analyses the
// previous program's database, reviews the preview, migrates into the empty library and finishes.
class LegacyMigrationRoad : public ::testing::Test {
protected:
    void SetUp() override {
        store = &roadStore();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = "1", .name = "Rahim Uddin", .email = "rahim@city-lib.org", .role = "admin"});
        config->setLastLoginUserId("rahim@city-lib.org");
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
        // Only the platform's pieces are the test's: the file question, the copy tool's location,
        // the folders and the yes/no question. The store and the conversion are the real ones.
        options.legacyMigration.pickFile = [this](QWidget*, const QString&, const QString&) -> std::optional<fs::path> {
            return source;
        };
        options.legacyMigration.makeService = [this] {
            LegacyMigrationServiceOptions service;
            service.workingRoot = [this] { return work.path() / "work"; };
            service.gateway = WindowsLegacyDecryptGateway(SHELVORA_LEGACY_COPY_TOOL);
            service.database = &SqliteDatabase::instance();
            service.transform = canonicalLegacyTransform(LegacyCanonicalTransformer());
            service.mediaRoot = [this] { return work.path() / "media"; };
            service.reportRoot = [this] { return work.path() / "reports"; };
            return LegacyMigrationService(std::move(service));
        };
        options.legacyMigration.confirm = [this](QWidget*, const QString&, const QString&, const QString&, const QString&) {
            ++asked;
            return true;
        };
        options.legacyMigration.prepareMemberTypes = [](const std::string&) {};
        stack = std::make_unique<ScreenStack>();
        stack->setRoute(QString::fromLatin1(AppRoutes::dashboard), [this]() -> QWidget* { return new DashboardScreen(*config, options); });
        stack->resize(1280, 800);
        stack->show();
        dashboard = qobject_cast<DashboardScreen*>(stack->showRoute(QString::fromLatin1(AppRoutes::dashboard)));
        ASSERT_NE(dashboard, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return dashboard->organizationContextSettled(); }, 30000));
    }
    void TearDown() override {
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::int64_t rows(const char* table) {
        return store->withConnection([&](sqlite::Connection& db) {
            return (*db.queryOne(std::string("SELECT COUNT(*) AS n FROM ") + table + " WHERE library_id = 'L1'"))["n"].get<std::int64_t>();
        });
    }
    static void click(QWidget& page, const char* name) {
        auto* button = page.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }

    TemporaryDirectory work;
    IsolatedDataFolder folder;
    SqliteDatabase* store = nullptr;
    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<StubLibraryService> library = std::make_shared<StubLibraryService>();
    std::shared_ptr<StubAuthService> auth = std::make_shared<StubAuthService>();
    ForgetfulPreferences preferences;
    DashboardScreenOptions options;
    std::unique_ptr<ScreenStack> stack;
    DashboardScreen* dashboard = nullptr;
    fs::path source;
    int asked = 0;
};

TEST_F(LegacyMigrationRoad, TheSampleMigratesFromTheDashboardIntoTheEmptyLibrary) {
    source = work.path() / "library.sl3";
    LegacyDatabaseFixture::writeSample(source);
    dashboard->openWorkspacePage(NavigationTarget{.page = "DataMigrationPage", .view = "", .sections = {}},
                                 QStringLiteral("Database Version Migration"));
    auto* page = qobject_cast<LegacyDatabaseMigrationPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    click(*page, "legacyMigrationSelectDatabase");
    ASSERT_TRUE(processEventsUntil([&] { return page->preview().has_value() && !page->isBusy(); }, 30000));
    EXPECT_TRUE(page->preview()->targetIsFresh);
    const auto copies = page->preview()->tableCounts.at("copies");
    EXPECT_GT(copies, 0);
    EXPECT_EQ(rows("copies"), 0);

    click(*page, "legacyMigrationMigrate");
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(processEventsUntil([&] { return page->result().has_value() || !page->isBusy(); }, 60000));
    ASSERT_TRUE(page->result().has_value());
    EXPECT_EQ(rows("copies"), copies);
    EXPECT_TRUE(page->result()->report["post_migration_validation"]["valid"].get<bool>());
    EXPECT_TRUE(fs::exists(page->result()->report["recovery_backup_path"].get<std::string>()));
    EXPECT_TRUE(fs::exists(source));

    QPointer<QWidget> shown(page);
    click(*page, "legacyMigrationComplete");
    ASSERT_TRUE(processEventsUntil([&] { return dashboard->currentPage() != shown.data(); }, 5000));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
