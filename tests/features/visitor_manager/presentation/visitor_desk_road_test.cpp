#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/user_preference_backend.h"
#include "core/services/implementations/sqlite/sqlite_visitor_service.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/visitor_manager/presentation/visitor_desk_dialogs.h"
#include "features/visitor_manager/presentation/visitor_manager_page.h"
#include "support/app_config_fakes.h"
#include "support/fake_clock.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class VisitorRoadPreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return {}; }
};

// The store's clock: the desk's card-scan repeat rule is timed, so the road moves time itself.
std::shared_ptr<FakeClock> visitorRoadClock() {
    static auto clock = std::make_shared<FakeClock>(std::chrono::system_clock::now());
    return clock;
}

// The dashboard's pages reach the process-wide local store, which can be set up once per process.
SqliteDatabase& visitorRoadStore() {
    static TemporaryDirectory folder;
    static SqliteDatabase* store = [] {
        SqliteDatabaseOptions options = storeOptions(folder.path() / "road.sqlite", std::make_shared<FixedKeyProvider>(kKeyA));
        options.clock = visitorRoadClock();
        SqliteDatabase::configure(options);
        SqliteDatabase& opened = SqliteDatabase::instance();
        opened.init();
        opened.setCurrentActorContext(true, {}, std::string("local-admin"));
        // The register lists the in-house items of each visit with their copies.
        opened.collectionItems().schema().ensureTables();
        opened.withConnection([](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name, is_main, created_at) "
                       "VALUES ('L1', 'local-organization', 'Main', 1, '2026-01-01T00:00:00Z')");
            db.execute("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, "
                       "full_name, library_card_number, status, created_at, updated_at) VALUES ('m-1', "
                       "'local-organization', 'user-m-1', 'type-1', 'plan-1', 'Rahim Uddin', 'LIB-0042', 'active', "
                       "'x', 'x')");
            db.execute("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) "
                       "VALUES ('m-1-L1', 'local-organization', 'm-1', 'L1')");
        });
        return &opened;
    }();
    return *store;
}

// A librarian at the visitor desk in local mode: a member's card is scanned in, scanned again two
// seconds later on the way out, and a guest is entered; the day's figures follow.
class VisitorDeskRoad : public ::testing::Test {
protected:
    void SetUp() override {
        store = &visitorRoadStore();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = "1", .name = "Rahim Uddin", .email = "desk@city-lib.org", .role = "admin"});
        config->setLastLoginUserId("desk@city-lib.org");
        config->setTenantId(std::string("local-organization"));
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
        // The local visitor service over the road's store, as local mode builds it.
        auto visitors = std::make_shared<SqliteVisitorService>(*store, [] { return std::string("UTC"); });
        options.visitors = [visitors] { return visitors; };
        stack = std::make_unique<ScreenStack>();
        stack->setRoute(QString::fromLatin1(AppRoutes::dashboard), [this]() -> QWidget* { return new DashboardScreen(*config, options); });
        stack->resize(1280, 800);
        stack->show();
        dashboard = qobject_cast<DashboardScreen*>(stack->showRoute(QString::fromLatin1(AppRoutes::dashboard)));
        ASSERT_NE(dashboard, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return dashboard->organizationContextSettled(); }));
    }
    void TearDown() override {
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocalizationScope::setLanguage("en");
    }
    static void settle(VisitorManagerPage& page) {
        ASSERT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return !page.isLoading() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        })) << page.errorText().value_or("").toStdString();
    }
    static void scan(VisitorManagerPage& page, const QString& card) {
        QTest::keyClicks(page.scanField(), card);
        QTest::keyClick(page.scanField(), Qt::Key_Return);
        settle(page);
    }
    int count(const std::string& sql) {
        return store->withConnection([&](sqlite::Connection& db) {
            const auto row = db.queryOne(sql, {});
            return row ? row->begin()->get<int>() : -1;
        });
    }

    SqliteDatabase* store = nullptr;
    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<StubLibraryService> library = std::make_shared<StubLibraryService>();
    std::shared_ptr<StubAuthService> auth = std::make_shared<StubAuthService>();
    VisitorRoadPreferences preferences;
    DashboardScreenOptions options;
    std::unique_ptr<ScreenStack> stack;
    DashboardScreen* dashboard = nullptr;
};

}  // namespace

TEST_F(VisitorDeskRoad, AMemberComesAndGoesByCardAndAGuestIsEntered) {
    dashboard->openWorkspacePage(NavigationTarget{.page = "VisitorManagerPage", .view = "desk", .sections = {}},
                                 QStringLiteral("Visitor Desk"));
    auto* page = qobject_cast<VisitorManagerPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    settle(*page);
    EXPECT_FALSE(page->errorText()) << page->errorText()->toStdString();
    EXPECT_EQ(page->figureValue(0)->text(), "0");
    ASSERT_TRUE(page->scanField()->isEnabled());

    // The card reader types the card number and Enter.
    scan(*page, QStringLiteral("LIB-0042"));
    EXPECT_EQ(page->messageText().value_or(""), "Entry recorded for Rahim Uddin.") << page->errorText().value_or("").toStdString();
    EXPECT_TRUE(page->scanField()->text().isEmpty());
    EXPECT_EQ(page->figureValue(1)->text(), "1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM visitor_visits WHERE member_id = 'm-1' AND entry_method = 'card_scan' "
                    "AND exited_at IS NULL"),
              1);

    // Two seconds later the same card on the way out.
    visitorRoadClock()->advance(std::chrono::seconds(2));
    scan(*page, QStringLiteral("LIB-0042"));
    EXPECT_EQ(page->messageText().value_or(""), "Exit recorded for Rahim Uddin.") << page->errorText().value_or("").toStdString();
    EXPECT_EQ(page->figureValue(1)->text(), "0");

    // A guest from the header's "Guest entry", filled in the real dialog.
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<GuestEntryDialog*>(QApplication::activeModalWidget());
        if (!dialog || answered) return;
        answered = true;
        EXPECT_FALSE(dialog->recordButton()->isEnabled());
        QTest::keyClicks(dialog->nameField(), QStringLiteral("  Ayesha Siddiqua "));
        ASSERT_TRUE(dialog->recordButton()->isEnabled());
        dialog->recordButton()->click();
    });
    answer.start(20);
    ASSERT_TRUE(page->guestButton()->isVisible());
    page->guestButton()->click();
    answer.stop();
    ASSERT_TRUE(answered);
    settle(*page);
    EXPECT_EQ(page->messageText().value_or(""), "Entry recorded for Ayesha Siddiqua.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM visitor_visits WHERE visitor_type = 'guest' AND guest_name = 'Ayesha Siddiqua' "
                    "AND purpose = 'reading' AND exited_at IS NULL"),
              1);

    // Today 2, Inside 1, Members 1, Guests 1.
    EXPECT_EQ(page->figureValue(0)->text(), "2");
    EXPECT_EQ(page->figureValue(1)->text(), "1");
    EXPECT_EQ(page->figureValue(2)->text(), "1");
    EXPECT_EQ(page->figureValue(3)->text(), "1");
    EXPECT_FALSE(page->errorText());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
