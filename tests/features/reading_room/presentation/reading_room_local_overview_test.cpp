#include <QLabel>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/reading_room/reading_room_store_fixture.h"
#include "core/services/implementations/sqlite/sqlite_reading_room_service.h"
#include "features/reading_room/presentation/reading_room_overview_view.h"
#include "features/reading_room/presentation/reading_room_page.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;
using Json = nlohmann::ordered_json;

// The desk's overview in local mode, over a store with two rooms, a seated member and bookings:
// Monday 2026-01-05 at 10:30 UTC.
class ReadingRoomLocalOverviewTest : public testing::ReadingRoomStoreTest {
protected:
    ReadingRoomLocalOverviewTest() {
        const std::string hall = id(saveRoom({{"name", "Main hall"}}));
        desk = id(saveTable({{"room_id", hall}, {"identifier", "T1"}, {"seat_count", 6}}));
        id(saveTable({{"room_id", hall}, {"identifier", "T2"}, {"reservation_mode", "table"}}));
        const std::string annex = id(saveRoom({{"name", "Quiet annex"}}));
        const std::string carrels = id(saveTable({{"room_id", annex}, {"identifier", "C1"}, {"seat_count", 3}}));
        exec("UPDATE reading_room_seats SET maintenance = 1 WHERE id = ?", {seatId(carrels, "C")});
        for (const char* member : {"m-1", "m-2", "m-3"}) addMember(member);
        setClock("2026-01-05T10:30:00");
        readingRooms().checkInReadingRoomMemberData(
            kTenant, kLibrary,
            {{"member_id", "m-1"}, {"room_id", hall}, {"table_id", desk}, {"seat_id", seatId(desk, "B")}});
        exec("INSERT INTO reading_room_reservations (id, tenant_id, library_id, room_id, table_id, seat_id, member_id, "
             "starts_at, ends_at, status, created_at, updated_at) VALUES ('r-now', ?, ?, ?, ?, ?, 'm-2', "
             "'2026-01-05T10:20:00.000Z', '2026-01-05T12:00:00.000Z', 'confirmed', 'x', 'x'), ('r-later', ?, ?, ?, ?, "
             "?, 'm-3', '2026-01-05T14:00:00.000Z', '2026-01-05T16:00:00.000Z', 'confirmed', 'y', 'y')",
             {kTenant, kLibrary, hall, desk, seatId(desk, "D"), kTenant, kLibrary, annex, carrels, seatId(carrels, "A")});
        service = std::make_shared<SqliteReadingRoomService>(store());
    }
    ~ReadingRoomLocalOverviewTest() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void open() {
        ReadingRoomPageServices s;
        s.service = [this]() -> std::shared_ptr<ReadingRoomService> { return service; };
        s.contextKey = [] { return std::string("local|org-1|L1|desk"); };
        s.tenantId = [] { return std::string(kTenant); };
        s.libraryId = [] { return std::string(kLibrary); };
        s.timezone = [] { return std::string("UTC"); };
        s.hasPermission = [](std::string_view) { return true; };
        s.watchSettings = [](QObject*, std::function<void()>) {};
        page = std::make_unique<ReadingRoomPage>(s, "dashboard");
        page->resize(1200, 820);
        page->show();
    }

    std::string desk;
    std::shared_ptr<SqliteReadingRoomService> service;
    std::unique_ptr<ReadingRoomPage> page;
};

}  // namespace

TEST_F(ReadingRoomLocalOverviewTest, TheOverviewShowsTheLocalStoresFigures) {
    open();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_FALSE(page->errorText()) << page->errorText().value_or("");
    // 6 seats at T1, the whole of T2 and 2 of the 3 carrels: 9 positions, 1 seated, 1 booking running.
    EXPECT_EQ(page->findChild<QLabel*>("reading-room-occupancy-badge")->text(), "1/9");
    bool showsAvailable = false;
    for (const auto* label : page->findChildren<QLabel*>()) showsAvailable |= label->text() == "7";
    EXPECT_TRUE(showsAvailable) << "7 positions are free";
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
