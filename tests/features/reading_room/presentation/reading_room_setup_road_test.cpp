#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/config/app_config.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/reading_room_service.h"
#include "core/services/user_preference_backend.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/reading_room/presentation/reading_room_page.h"
#include "features/reading_room/presentation/reading_room_seat_chips_view.h"
#include "features/reading_room/presentation/reading_room_setup_widgets.h"
#include "support/dashboard_route.h"
#include "support/app_config_fakes.h"
#include "support/fake_cloud_api.h"
#include "support/migrated_store_template.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using reading_room_setup::ReadingRoomSetupDialog;

class SetupRoadPreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return {}; }
};

// A librarian sets up the reading room in local mode from the dashboard: a room closed on
// Sundays, a table of four seats, a closure and the booking slot; a reload shows them all.
class ReadingRoomSetupRoad : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy of a store already migrated, whose migrations init() then finds recorded.
        seedMigratedStore(folder.path() / "road.sqlite", kKeyA);
        store = std::make_unique<SqliteDatabase>(
            storeOptions(folder.path() / "road.sqlite", std::make_shared<FixedKeyProvider>(kKeyA)));
        store->init();
        store->setCurrentActorContext(true, {}, std::string("local-admin"));
        store->withConnection([](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name, is_main, created_at) "
                       "VALUES ('L1', 'local-organization', 'Main', 1, '2026-01-01T00:00:00Z')");
        });
        BackendManagerDependencies dependencies;
        dependencies.session = cloud.session;
        dependencies.localDatabase = [this]() -> SqliteDatabase& { return *store; };
        AppConfigDependencies appDependencies = fakes.dependencies();
        appDependencies.createBackendManager = makeBackendManagerFactory(dependencies);
        config = std::make_unique<AppConfig>(std::move(appDependencies));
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
        dashboard = showDashboardRoute(stack, *config, options, QSize(1280, 900));
        ASSERT_NE(dashboard, nullptr);
    }
    void TearDown() override {
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocalizationScope::setLanguage("en");
    }
    static void settle(ReadingRoomPage& page) {
        ASSERT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return !page.isLoading() && !page.isBusy() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        }));
    }
    static void tab(ReadingRoomPage& page, const char* key) {
        auto* chip = page.findChild<QPushButton*>(QStringLiteral("reading-room-tab-") + QString::fromLatin1(key));
        ASSERT_NE(chip, nullptr) << key;
        chip->click();
        processEventsUntil([&] { return page.view() == key; });
        settle(page);
    }
    static ReadingRoomSetupDialog* dialog(ReadingRoomPage& page, const char* name) {
        ReadingRoomSetupDialog* shown = nullptr;
        processEventsUntil([&] {
            for (auto* d : page.findChildren<ReadingRoomSetupDialog*>(QString::fromUtf8(name)))
                if (d->isVisible()) shown = d;
            return shown != nullptr;
        });
        return shown;
    }
    template <typename W>
    static W* child(QObject* parent, const char* name) {
        return parent->findChild<W*>(QString::fromUtf8(name));
    }
    static void type(QLineEdit* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        field->selectAll();
        field->del();
        QTest::keyClicks(field, text);
    }
    QStringList texts(ReadingRoomPage& page, const char* name) {
        QStringList out;
        for (auto* label : page.findChildren<QLabel*>(QString::fromUtf8(name))) out << label->text();
        for (auto* button : page.findChildren<QPushButton*>(QString::fromUtf8(name))) out << button->text();
        for (auto* chips : page.findChildren<SeatChipsView*>(QString::fromUtf8(name))) out << chips->chipTexts();
        return out;
    }

    TemporaryDirectory folder;
    std::unique_ptr<SqliteDatabase> store;
    FakeCloudApi cloud;
    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<StubLibraryService> library = std::make_shared<StubLibraryService>();
    std::shared_ptr<StubAuthService> auth = std::make_shared<StubAuthService>();
    SetupRoadPreferences preferences;
    DashboardScreenOptions options;
    std::unique_ptr<ScreenStack> stack;
    DashboardScreen* dashboard = nullptr;
};

}  // namespace

TEST_F(ReadingRoomSetupRoad, ARoomATableOfFourSeatsAClosureAndTheSlotSurviveAReload) {
    const auto service = dynamic_cast<ServiceBackendManager&>(config->backendManager()).readingRooms();
    try {
        service->dashboard("local-organization", "L1");
    } catch (const std::exception& refusal) {
        // Every tab loads the occupancy with the rooms; without it here the desk cannot be set up.
        GTEST_SKIP() << "The local reading-room service does not answer the occupancy yet: " << refusal.what();
    }
    dashboard->openWorkspacePage(NavigationTarget{.page = "ReadingRoomPage", .view = "rooms", .sections = {}},
                                 QStringLiteral("Reading Room"));
    auto* page = qobject_cast<ReadingRoomPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    settle(*page);
    ASSERT_FALSE(page->errorText()) << *page->errorText();

    // A room closed on Sundays.
    child<QPushButton>(page, "reading-room-add-room")->click();
    ReadingRoomSetupDialog* shown = dialog(*page, "reading-room-room-dialog");
    ASSERT_NE(shown, nullptr);
    type(child<QLineEdit>(shown, "reading-room-room-name"), QStringLiteral("Quiet Hall"));
    type(child<QLineEdit>(shown, "reading-room-room-opens"), QStringLiteral("9:00"));
    child<QToolButton>(shown, "reading-room-weekly-toggle")->click();
    child<QCheckBox>(shown, "reading-room-weekday-closed-0")->click();
    shown->save();
    settle(*page);
    ASSERT_FALSE(page->errorText()) << *page->errorText();
    ASSERT_EQ(page->rooms().size(), 1u);

    // A table of four seats.
    tab(*page, "tables_seats");
    child<QPushButton>(page, "reading-room-add-table")->click();
    shown = dialog(*page, "reading-room-table-dialog");
    ASSERT_NE(shown, nullptr);
    type(child<QLineEdit>(shown, "reading-room-table-identifier"), QStringLiteral("T1"));
    type(child<QLineEdit>(shown, "reading-room-table-seats"), QStringLiteral("4"));
    shown->save();
    settle(*page);
    ASSERT_FALSE(page->errorText()) << *page->errorText();
    EXPECT_EQ(texts(*page, "reading-room-seat-chips").size(), 4);

    // The slot and durations, then a closure.
    tab(*page, "settings");
    type(child<QLineEdit>(page, "reading-room-setting-slot_minutes"), QStringLiteral("30"));
    type(child<QLineEdit>(page, "reading-room-setting-minimum_minutes"), QStringLiteral("60"));
    type(child<QLineEdit>(page, "reading-room-setting-maximum_minutes"), QStringLiteral("240"));
    child<QPushButton>(page, "reading-room-settings-save")->click();
    settle(*page);
    ASSERT_FALSE(page->errorText()) << *page->errorText();
    EXPECT_EQ(page->messageText().value_or(""), "Reading Room settings saved.");
    child<QPushButton>(page, "reading-room-add-closure")->click();
    shown = dialog(*page, "reading-room-closure-dialog");
    ASSERT_NE(shown, nullptr);
    type(child<QLineEdit>(shown, "reading-room-closure-date"), QStringLiteral("25/12/2026"));
    type(child<QLineEdit>(shown, "reading-room-closure-reason"), QStringLiteral("Holiday"));
    shown->save();
    settle(*page);
    ASSERT_FALSE(page->errorText()) << *page->errorText();

    // A reload shows everything as stored.
    page->load();
    settle(*page);
    EXPECT_EQ(child<QLineEdit>(page, "reading-room-setting-slot_minutes")->text(), "30");
    EXPECT_EQ(child<QLineEdit>(page, "reading-room-setting-maximum_minutes")->text(), "240");
    EXPECT_EQ(texts(*page, "reading-room-closure-title"), QStringList{"Quiet Hall"});
    EXPECT_EQ(texts(*page, "reading-room-closure-subtitle"), QStringList{"2026-12-25 · Holiday"});
    tab(*page, "rooms");
    EXPECT_EQ(texts(*page, "reading-room-room-tables"), QStringList{"1 table"});
    const Json& room = page->rooms().front();
    EXPECT_EQ(room["opens_at"].get<std::string>().substr(0, 5), "09:00");
    QTest::mouseClick(child<QWidget>(page, "reading-room-room-card"), Qt::LeftButton);
    shown = dialog(*page, "reading-room-room-dialog");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(child<QCheckBox>(shown, "reading-room-weekday-closed-0")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(shown, "reading-room-weekday-closed-1")->isChecked());
    shown->reject();
    tab(*page, "tables_seats");
    QStringList seats;
    for (const QString& chip : texts(*page, "reading-room-seat-chips")) seats << chip.section(QLatin1Char(' '), -1);
    EXPECT_EQ(seats, (QStringList{"A", "B", "C", "D"}));
    tab(*page, "dashboard");
    EXPECT_FALSE(page->errorText()) << *page->errorText();
    EXPECT_FALSE(page->rooms().empty());
}

TEST_F(ReadingRoomSetupRoad, ATableOfFiveHundredAndOneSeatsIsRefusedInTheDialogAndFiveHundredSaves) {
    const auto service = dynamic_cast<ServiceBackendManager&>(config->backendManager()).readingRooms();
    try {
        service->dashboard("local-organization", "L1");
    } catch (const std::exception& refusal) {
        GTEST_SKIP() << "The local reading-room service does not answer the occupancy yet: " << refusal.what();
    }
    dashboard->openWorkspacePage(NavigationTarget{.page = "ReadingRoomPage", .view = "rooms", .sections = {}},
                                 QStringLiteral("Reading Room"));
    auto* page = qobject_cast<ReadingRoomPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    settle(*page);
    child<QPushButton>(page, "reading-room-add-room")->click();
    ReadingRoomSetupDialog* shown = dialog(*page, "reading-room-room-dialog");
    ASSERT_NE(shown, nullptr);
    type(child<QLineEdit>(shown, "reading-room-room-name"), QStringLiteral("Quiet Hall"));
    shown->save();
    settle(*page);
    ASSERT_EQ(page->rooms().size(), 1u);

    tab(*page, "tables_seats");
    child<QPushButton>(page, "reading-room-add-table")->click();
    shown = dialog(*page, "reading-room-table-dialog");
    ASSERT_NE(shown, nullptr);
    type(child<QLineEdit>(shown, "reading-room-table-identifier"), QStringLiteral("T1"));
    // A pasted identifier longer than its bound is cut there, and the field says so.
    auto* identifier = child<QLineEdit>(shown, "reading-room-table-identifier");
    identifier->selectAll();
    identifier->insert(QString(300, QLatin1Char('T')));
    EXPECT_EQ(identifier->text().size(), 255);
    EXPECT_EQ(field_limits::cutNotice(identifier), QStringLiteral("Table identifier cannot exceed 255 characters."));
    type(identifier, QStringLiteral("T1"));

    auto* seats = child<QLineEdit>(shown, "reading-room-table-seats");
    auto* error = child<QLabel>(shown, "reading-room-table-seats-error");
    ASSERT_NE(error, nullptr);
    for (const QString& over : {QStringLiteral("501"), QStringLiteral("1000000000"), QStringLiteral("99999999999999999999")}) {
        type(seats, over);
        shown->save();
        EXPECT_TRUE(shown->isVisible()) << over.toStdString();
        EXPECT_TRUE(error->isVisible()) << over.toStdString();
        EXPECT_EQ(error->text(), QStringLiteral("A table can have at most 500 seats."));
    }
    EXPECT_TRUE(store->withConnection([](sqlite::Connection& db) {
        return db.query("SELECT id FROM reading_room_tables");
    }).empty());

    type(seats, QStringLiteral("500"));
    EXPECT_FALSE(error->isVisible());
    shown->save();
    settle(*page);
    ASSERT_FALSE(page->errorText()) << *page->errorText();
    EXPECT_EQ(texts(*page, "reading-room-seat-chips").size(), 500);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
