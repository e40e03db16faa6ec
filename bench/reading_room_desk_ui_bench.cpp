// The reading-room desk's long lists: the occupancy overview of 50 rooms and 2,500 positions and
// the Tables / Seats tab of 20 rooms, 400 tables and 2,000 seats drawn after their answers, a
// reservations page of 100 rows shown after its answer, and the walk-in dialog over 2,500 free
// positions (one list model, no widget per row); and the in-house lending tab redrawn after a
// change of its queue of 20, with 50 items out.
// Goals: the overview within 150 ms of its answer; the Tables / Seats tab within 300 ms; the page
// of 100 within 150 ms; the dialog open within 150 ms; the in-house tab's redraw within 16 ms.
#include <QApplication>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "features/reading_room/presentation/reading_room_check_in_view.h"
#include "features/reading_room/presentation/reading_room_in_house_view.h"
#include "features/reading_room/presentation/reading_room_page.h"
#include "support/fake_reading_room_service.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

Json readingRoomBenchPage(int count) {
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        items.push_back(Json{{"id", "r-" + std::to_string(i)},
                             {"status", i % 3 == 0 ? "confirmed" : i % 3 == 1 ? "pending" : "completed"},
                             {"payment_status", i % 2 ? "paid" : "pending"},
                             {"member_name", "Reader " + std::to_string(i)},
                             {"member_visible_id", "LIB-" + std::to_string(1000 + i)},
                             {"room_name", "Main Hall"},
                             {"table_identifier", "T" + std::to_string(i % 40)},
                             {"seat_identifier", std::string(1, static_cast<char>('A' + i % 6))},
                             {"starts_at", "2026-12-20T09:00:00Z"},
                             {"ends_at", "2026-12-20T10:00:00Z"}});
    }
    return {{"items", items}, {"pagination", {{"total", 5000}}}};
}

// The desk over the fake service, a user who may do everything in library "L1".
ReadingRoomPageServices benchPageServices(const std::shared_ptr<testing::FakeReadingRoomService>& fake) {
    ReadingRoomPageServices services;
    services.service = [fake] { return fake; };
    services.contextKey = [] { return std::string("local||L1|desk"); };
    services.tenantId = [] { return std::string("local-organization"); };
    services.libraryId = [] { return std::string("L1"); };
    services.timezone = [] { return std::string("UTC"); };
    services.hasPermission = [](std::string_view) { return true; };
    services.watchSettings = [](QObject*, std::function<void()>) {};
    return services;
}

void waitIdle(ReadingRoomPage& page) {
    while (page.isLoading()) {
        QThreadPool::globalInstance()->waitForDone(1);
        QCoreApplication::processEvents();
    }
}

// `rooms` rooms of `tables` tables of `seats` seats each; every seventh seat occupied, every
// eleventh reserved, every thirteenth under maintenance in the overview's positions.
void fillBenchLayout(testing::FakeReadingRoomService& fake, int rooms, int tables, int seats) {
    Json positions = Json::array();
    for (int r = 0; r < rooms; ++r) {
        const std::string roomId = "room-" + std::to_string(r);
        Json tableList = Json::array();
        for (int t = 0; t < tables; ++t) {
            const std::string tableId = roomId + "-t" + std::to_string(t);
            Json seatList = Json::array();
            for (int s = 0; s < seats; ++s) {
                const std::string seatId = tableId + "-s" + std::to_string(s);
                const std::string seatName(1, static_cast<char>('A' + s));
                seatList.push_back({{"id", seatId}, {"identifier", seatName}, {"maintenance", 0}});
                const int n = static_cast<int>(positions.size());
                const char* status = n % 7 == 0 ? "occupied" : n % 11 == 0 ? "reserved" : n % 13 == 0 ? "maintenance" : "available";
                positions.push_back({{"roomId", roomId}, {"roomName", "Room " + std::to_string(r)}, {"tableId", tableId},
                                     {"tableIdentifier", "T" + std::to_string(t)}, {"seatId", seatId},
                                     {"seatIdentifier", seatName}, {"status", status}});
            }
            tableList.push_back({{"id", tableId}, {"identifier", "T" + std::to_string(t)}, {"seats", seatList}});
        }
        fake.roomsAnswer.push_back({{"id", roomId}, {"name", "Room " + std::to_string(r)}, {"reservation_mode", "seat"},
                                    {"opens_at", "08:00"}, {"closes_at", "20:00"}, {"tables", tableList}});
    }
    fake.dashboardAnswer = {{"occupied", 358}, {"capacity", static_cast<int>(positions.size())}, {"available", 1900},
                            {"reservedToday", 42}, {"positions", positions}};
}

// The held answer drawn again, as after a load: the tab's widgets built, laid out and painted, and
// the previous ones deleted.
void redrawHeldAnswer(ReadingRoomPage& page) {
    page.showNotice(std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void BM_OverviewOfFiftyRooms(benchmark::State& state) {
    auto fake = std::make_shared<testing::FakeReadingRoomService>();
    fillBenchLayout(*fake, 50, 10, 5);
    ReadingRoomPage page(benchPageServices(fake), "dashboard");
    page.resize(1280, 900);
    page.show();
    waitIdle(page);
    for (auto _ : state) redrawHeldAnswer(page);
}
BENCHMARK(BM_OverviewOfFiftyRooms)->Unit(benchmark::kMillisecond);

void BM_TablesTabOfTwentyRooms(benchmark::State& state) {
    auto fake = std::make_shared<testing::FakeReadingRoomService>();
    fillBenchLayout(*fake, 20, 20, 5);
    ReadingRoomPage page(benchPageServices(fake), "tables_seats");
    page.resize(1280, 900);
    page.show();
    waitIdle(page);
    for (auto _ : state) redrawHeldAnswer(page);
}
BENCHMARK(BM_TablesTabOfTwentyRooms)->Unit(benchmark::kMillisecond);

void BM_ReservationsPageOfHundred(benchmark::State& state) {
    auto fake = std::make_shared<testing::FakeReadingRoomService>();
    fake->roomsAnswer = {Json{{"id", "room-1"}, {"name", "Main Hall"}}};
    fake->reservationsAnswer = readingRoomBenchPage(100);
    const ReadingRoomPageServices services = benchPageServices(fake);
    ReadingRoomPage page(services, "reservations");
    page.pageSize = 100;
    page.resize(1280, 900);
    page.show();
    waitIdle(page);
    for (auto _ : state) {
        page.load();
        waitIdle(page);
    }
}
BENCHMARK(BM_ReservationsPageOfHundred)->Unit(benchmark::kMillisecond);

void BM_WalkInDialogWithManyPositions(benchmark::State& state) {
    std::vector<Json> positions;
    for (int i = 0; i < 2500; ++i) {
        positions.push_back(Json{{"status", "available"}, {"roomId", "room-1"}, {"roomName", "Main Hall"},
                                 {"tableId", "t-" + std::to_string(i / 6)}, {"tableIdentifier", "T" + std::to_string(i / 6)},
                                 {"seatId", "s-" + std::to_string(i)}, {"seatIdentifier", std::string(1, static_cast<char>('A' + i % 6))}});
    }
    for (auto _ : state) {
        ReadingRoomWalkInDialog dialog(Json{{"id", "m-1"}, {"full_name", "Rahim Uddin"}}, positions);
        dialog.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dialog.positionsModel()->rowCount());
    }
}
BENCHMARK(BM_WalkInDialogWithManyPositions)->Unit(benchmark::kMillisecond);

void BM_InHouseWorkspaceRedrawAfterQueueChange(benchmark::State& state) {
    auto fake = std::make_shared<testing::FakeReadingRoomService>();
    for (int i = 0; i < 50; ++i) {
        fake->loansAnswer.push_back(Json{{"id", "loan-" + std::to_string(i)}, {"item_title", "Atlas " + std::to_string(i)},
                                         {"accession_number", "REF-" + std::to_string(1000 + i)},
                                         {"member_name", "Reader " + std::to_string(i)},
                                         {"member_visible_id", "LIB-" + std::to_string(2000 + i)}});
    }
    const ReadingRoomPageServices services = benchPageServices(fake);
    ReadingRoomPage page(services, "in_house_lending");
    page.resize(1280, 900);
    page.show();
    waitIdle(page);
    page.setInHouseMember(Json{{"id", "m-1"}, {"full_name", "Rahim Uddin"}, {"library_card_number", "LIB-0042"},
                               {"active_session", {{"id", "s-1"}, {"attendance_source", "reading_room"}}}});
    const auto entry = [](int i) {
        return Json{{"copy_id", "c-" + std::to_string(i)}, {"item_title", "Reference " + std::to_string(i)},
                    {"accession_number", "ACC-" + std::to_string(i)}, {"shelf_location", "Stack 4"}, {"eligible", true}};
    };
    for (int i = 0; i < 20; ++i) page.inHouseState().queue.push_back(entry(i));
    int next = 20;
    for (auto _ : state) {
        auto& queue = page.inHouseState().queue;
        queue.erase(queue.begin());
        queue.push_back(entry(next++));
        page.inHouseQueueChanged(std::nullopt);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_InHouseWorkspaceRedrawAfterQueueChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
