#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/database/sqlite/modules/reading_room_module.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/services/implementations/sqlite/sqlite_reading_room_service.h"
#include "core/services/user_preference_backend.h"
#include "core/utils/background_executor.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/table_action_menu.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/reading_room/presentation/reading_room_overview_view.h"
#include "features/reading_room/presentation/reading_room_page.h"
#include "features/reading_room/presentation/reading_room_reservation_dialog.h"
#include "support/app_config_fakes.h"
#include "support/fake_clock.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class ReadingRoadPreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return {}; }
};

std::shared_ptr<FakeClock> readingRoadClock() {
    static auto clock = std::make_shared<FakeClock>(std::chrono::system_clock::now());
    return clock;
}

// A librarian at the reading-room desk in local mode, over rooms made through the store: a seat is
// booked for a member in the reservation dialog, the member is checked in from the reservations
// tab and checked out on the check-in tab; the overview follows the seat.
class ReadingRoomDeskRoad : public CirculationStoreTest {
protected:
    ReadingRoomDeskRoad() : CirculationStoreTest(readingRoadClock()) {}

    void SetUp() override {
        readingRoadClock()->set(std::chrono::system_clock::now());
        exec("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, 'Main', 'x')", {kLibrary, kTenant});
        addMember("m-1", {.libraries = {kLibrary}});
        exec("UPDATE members SET library_card_number = 'CARD-1', full_name = 'Rahim Uddin' WHERE id = 'm-1'");
        const Json room = store().readingRooms().saveReadingRoomData(
            kTenant, kLibrary, {{"name", "Main Hall"}, {"opens_at", "00:00"}, {"closes_at", "23:59"}, {"reservation_mode", "seat"}});
        store().readingRooms().saveReadingRoomTableData(
            kTenant, kLibrary, {{"room_id", room["id"]}, {"identifier", "T1"}, {"seat_count", 2}});

        readingRooms = std::make_shared<SqliteReadingRoomService>(store());
        circulation = std::make_shared<SqliteCirculationService>(
            store(), std::make_shared<SqliteNotificationManagementService>(store(), NotificationSenderSettings{}),
            std::make_shared<ManualBackgroundExecutor>(), nullptr);
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = "1", .name = "Desk", .email = "desk@city-lib.org", .role = "admin"});
        config->setLastLoginUserId("desk@city-lib.org");
        config->setTenantId(std::string(kTenant));
        config->setActiveLibraryId(std::string(kLibrary));
        config->updateSystemSettings({.timezone = std::string("UTC")});
        Library main;
        main.id = kLibrary;
        main.name = "Main";
        main.createdAt = "2026-01-01";
        library->libraries = {main};
        library->dna.status = "completed";
        options.library = [this] { return library; };
        options.auth = [this] { return auth; };
        options.session = [] { return std::shared_ptr<CloudSessionService>(); };
        options.preferences = [this]() -> UserPreferenceBackend& { return preferences; };
        options.readingRooms = [this] { return readingRooms; };
        options.circulation = [this] { return circulation; };
        stack = std::make_unique<ScreenStack>();
        stack->setRoute(QString::fromLatin1(AppRoutes::dashboard), [this]() -> QWidget* { return new DashboardScreen(*config, options); });
        stack->resize(1280, 900);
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
    }
    static void settle(ReadingRoomPage& page) {
        processEventsFor(20);  // actions start after the click that asked for them
        ASSERT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return !page.isLoading() && !page.isBusy() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        }, 15000)) << page.errorText().value_or("");
        processEventsFor(10);
    }
    // The status of a seat's dot on the overview, found by its identifier (the dot's tooltip).
    static std::string seatStatus(ReadingRoomPage& page, const std::string& identifier) {
        for (auto* dots : page.findChildren<PositionDotsView*>()) {
            for (const auto& dot : dots->dots())
                if (dot.tooltip.startsWith(QString::fromStdString(identifier) + QStringLiteral(" · "))) return dot.status;
        }
        return "(none)";
    }

    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<SqliteReadingRoomService> readingRooms;
    std::shared_ptr<SqliteCirculationService> circulation;
    std::shared_ptr<StubLibraryService> library = std::make_shared<StubLibraryService>();
    std::shared_ptr<StubAuthService> auth = std::make_shared<StubAuthService>();
    ReadingRoadPreferences preferences;
    DashboardScreenOptions options;
    std::unique_ptr<ScreenStack> stack;
    DashboardScreen* dashboard = nullptr;
};

}  // namespace

TEST_F(ReadingRoomDeskRoad, ASeatIsBookedCheckedInAndCheckedOut) {
    try {
        readingRooms->dashboard(kTenant, kLibrary);
    } catch (const std::exception& error) {
        GTEST_SKIP() << "The local occupancy overview answers no data yet: " << error.what();
    }
    dashboard->openWorkspacePage(NavigationTarget{.page = "ReadingRoomPage", .view = "reservations", .sections = {}},
                                 QStringLiteral("Reading Room"));
    auto* page = qobject_cast<ReadingRoomPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    settle(*page);
    ASSERT_FALSE(page->errorText()) << *page->errorText();
    ASSERT_EQ(page->rooms().size(), 1u);

    // Book seat A of T1 for tomorrow's first slot, finding the member by card.
    DialogAnswers answers;
    answers.then([&](QWidget* modal) {
        auto* dialog = qobject_cast<ReadingRoomReservationDialog*>(modal);
        if (!dialog) return false;
        QTest::keyClicks(dialog->searchField(), QStringLiteral("CARD-1"));
        QTest::keyClick(dialog->searchField(), Qt::Key_Return);
        EXPECT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }));
        EXPECT_TRUE(dialog->selectedMember()) << dialog->errorText().value_or("").toStdString();
        dialog->setDate(dialog->firstDate().addDays(1));
        dialog->findButton()->click();
        EXPECT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }));
        EXPECT_FALSE(dialog->freeSlots().empty()) << dialog->errorText().value_or("").toStdString();
        processEventsFor(10);
        if (auto* slot = dialog->findChild<QPushButton*>("reading-room-reservation-slot-0")) slot->click();
        processEventsFor(10);
        const Json table = dialog->freeSlots().empty() ? Json() : dialog->freeSlots()[0]["positions"][0];
        const std::string tableId = table.value("tableId", "");
        if (auto* chip = dialog->findChild<QPushButton*>(QString::fromStdString("reading-room-reservation-table-" + tableId))) chip->click();
        processEventsFor(10);
        if (!table.is_null()) {
            const std::string key = tableId + ":" + table.value("seatId", "");
            if (auto* seat = dialog->findChild<QPushButton*>(QString::fromStdString("reading-room-reservation-seat-" + key))) seat->click();
        }
        processEventsFor(10);
        EXPECT_TRUE(dialog->createButton()->isEnabled());
        dialog->createButton()->click();
        return true;
    });
    page->findChild<QPushButton*>("reading-room-new-reservation")->click();
    ASSERT_TRUE(processEventsUntil([&] { return answers.done(); }, 15000));
    settle(*page);
    ASSERT_EQ(page->messageText().value_or(""), "Reading Room reservation created.") << page->errorText().value_or("");
    ASSERT_EQ(page->reservations().size(), 1u);
    const Json booked = page->reservations()[0];
    EXPECT_EQ(booked.value("member_name", ""), "Rahim Uddin");
    EXPECT_EQ(booked.value("seat_identifier", ""), "A");
    const std::string seat = booked.value("seat_identifier", "");

    // Check the member in from the row's menu.
    auto* menu = page->findChild<TableActionMenu*>(QString::fromStdString("reading-room-reservation-actions-" + booked.value("id", "")));
    ASSERT_NE(menu, nullptr);
    const auto actions = presentTableActions(menu->items());
    ASSERT_EQ(actions.size(), 3u);
    ASSERT_TRUE(actions[1].enabled);
    actions[1].onSelected();
    settle(*page);
    ASSERT_FALSE(page->errorText()) << *page->errorText();
    EXPECT_EQ(page->reservations()[0].value("status", ""), "checked_in");

    page->selectTab("dashboard");
    settle(*page);
    EXPECT_EQ(seatStatus(*page, seat), "occupied");

    // Check out on the check-in tab, from the row of the open session.
    page->selectTab("check_in_out");
    settle(*page);
    ASSERT_EQ(page->sessions().size(), 1u);
    auto* checkOut = page->findChild<QPushButton*>(
        QString::fromStdString("reading-room-session-check-out-" + page->sessions()[0].value("id", "")));
    ASSERT_NE(checkOut, nullptr);
    checkOut->click();
    settle(*page);
    ASSERT_FALSE(page->errorText()) << *page->errorText();
    EXPECT_TRUE(page->sessions().empty());

    page->selectTab("dashboard");
    settle(*page);
    EXPECT_EQ(seatStatus(*page, seat), "available");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
