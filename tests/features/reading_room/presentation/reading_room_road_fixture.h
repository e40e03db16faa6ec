#pragma once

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
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/reading_room/presentation/reading_room_overview_view.h"
#include "features/reading_room/presentation/reading_room_page.h"
#include "features/reading_room/presentation/reading_room_reservation_dialog.h"
#include "support/dashboard_route.h"
#include "support/app_config_fakes.h"
#include "support/fake_clock.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {

using Json = nlohmann::ordered_json;

class ReadingRoadPreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return {}; }
};

inline std::shared_ptr<FakeClock> readingRoadClock() {
    static auto clock = std::make_shared<FakeClock>();
    return clock;
}

// The moment the roads seat and lend at, read by the store and by the pages alike: two minutes
// before midnight (UTC, the organization's zone), where a page on another clock than its store's
// would already be in another day.
inline std::chrono::system_clock::time_point readingRoadNow() {
    using namespace std::chrono;
    return sys_days(year(2026) / 3 / 10) + hours(23) + minutes(58);
}

// The road's clock at the fixed reading its store is made under (the road moves it to
// readingRoadNow() before it seats anyone), so every road's store is a copy of the same migrated
// template.
inline std::shared_ptr<FakeClock> readingRoadClockForANewStore() {
    auto clock = readingRoadClock();
    clock->set(std::chrono::system_clock::time_point(std::chrono::sys_days(std::chrono::year(2026) / 1 / 1)));
    return clock;
}

// Books the first free seat of tomorrow's first free slot for the member of card `card` through
// the page's reservation dialog; the slot button's caption goes to `slotText` when given.
inline bool bookTomorrowsFirstReadingRoomSlot(ReadingRoomPage& page, const QString& card, QString* slotText = nullptr) {
    DialogAnswers answers;
    answers.then([&](QWidget* modal) {
        auto* dialog = qobject_cast<ReadingRoomReservationDialog*>(modal);
        if (!dialog) return false;
        QTest::keyClicks(dialog->searchField(), card);
        QTest::keyClick(dialog->searchField(), Qt::Key_Return);
        EXPECT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }));
        EXPECT_TRUE(dialog->selectedMember()) << dialog->errorText().value_or("").toStdString();
        dialog->setDate(dialog->firstDate().addDays(1));
        dialog->findButton()->click();
        EXPECT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }));
        EXPECT_FALSE(dialog->freeSlots().empty()) << dialog->errorText().value_or("").toStdString();
        processEventsFor(10);
        if (auto* slot = dialog->findChild<QPushButton*>("reading-room-reservation-slot-0")) {
            if (slotText) *slotText = slot->text();
            slot->click();
        }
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
    page.findChild<QPushButton*>("reading-room-new-reservation")->click();
    return processEventsUntil([&] { return answers.done(); }, 15000);
}

// A librarian at the reading-room desk in local mode (the dashboard over the real store and
// services), with the library's "Main Hall" of seat table T1 (seats A and B) and the member
// "Rahim Uddin" of card CARD-1.
class ReadingRoomRoad : public CirculationStoreTest {
protected:
    ReadingRoomRoad() : CirculationStoreTest(readingRoadClockForANewStore()) {}

    void SetUp() override {
        readingRoadClock()->set(readingRoadNow());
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
        options.clock = readingRoadClock();
        dashboard = showDashboardRoute(stack, *config, options, QSize(1280, 900));
        ASSERT_NE(dashboard, nullptr);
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
    // Opens the page from the dashboard on `view`, loaded.
    ReadingRoomPage* openReadingRoom(const std::string& view) {
        dashboard->openWorkspacePage(NavigationTarget{.page = "ReadingRoomPage", .view = view, .sections = {}},
                                     QStringLiteral("Reading Room"));
        auto* page = qobject_cast<ReadingRoomPage*>(dashboard->currentPage());
        if (page) settle(*page);
        return page;
    }
    // Books a seat of T1 for tomorrow's first free slot for the member of card CARD-1 through the
    // reservation dialog; the slot button's caption goes to `slotText` when given.
    static bool bookTomorrowsFirstSlot(ReadingRoomPage& page, QString* slotText = nullptr) {
        return bookTomorrowsFirstReadingRoomSlot(page, QStringLiteral("CARD-1"), slotText);
    }
    // The status of a seat's dot on the overview, found by its identifier (the dot's tooltip).
    static std::string seatStatus(ReadingRoomPage& page, const std::string& identifier) {
        for (auto* room : page.findChildren<RoomPositionsView*>()) {
            for (int i = 0; i < room->cellCount(); ++i)
                if (room->dot(i).tooltip.startsWith(QString::fromStdString(identifier) + QStringLiteral(" · "))) return room->dot(i).status;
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

}  // namespace shelvora::testing
