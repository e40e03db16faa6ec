#include <gtest/gtest.h>

#include "core/database/sqlite/modules/reading_room/reading_room_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::ReadingRoomStoreTest;
using Json = nlohmann::ordered_json;

// Monday 2026-01-05 at 10:30 UTC. The main hall books seat by seat (T1 with seats A and B); the
// annex lends whole tables.
class ReadingRoomDashboardTest : public ReadingRoomStoreTest {
protected:
    ReadingRoomDashboardTest() {
        hall = id(saveRoom({{"name", "Main hall"}}));
        desk = id(saveTable({{"room_id", hall}, {"identifier", "T1"}, {"seat_count", 2}}));
        seatA = seatId(desk, "A");
        seatB = seatId(desk, "B");
        annex = id(saveRoom({{"name", "Annex"}, {"reservation_mode", "table"}}));
        bench = id(saveTable({{"room_id", annex}, {"identifier", "W1"}}));
        for (const char* member : {"m-1", "m-2", "m-3"}) addMember(member);
        setClock("2026-01-05T10:30:00");
    }
    void book(const std::string& id, const std::string& member, const std::string& table, const sqlite::Value& seat,
              const char* startsAt, const char* endsAt, const char* status = "confirmed",
              const char* createdAt = "2026-01-01T00:00:00.000Z") {
        exec("INSERT INTO reading_room_reservations (id, tenant_id, library_id, room_id, table_id, seat_id, member_id, "
             "starts_at, ends_at, status, payment_status, created_at, updated_at) VALUES (?, ?, ?, (SELECT room_id FROM "
             "reading_room_tables WHERE id = ?), ?, ?, ?, ?, ?, ?, 'not_required', ?, ?)",
             {id, kTenant, kLibrary, table, table, seat, member, startsAt, endsAt, status, createdAt, createdAt});
    }
    void seat(const std::string& id, const std::string& member, const std::string& table, const std::string& seat,
              const sqlite::Value& reservation = nullptr) {
        exec("INSERT INTO reading_room_sessions (id, tenant_id, library_id, room_id, table_id, seat_id, member_id, "
             "reservation_id, started_at, open_position_key, open_member_key, created_at, updated_at) VALUES (?, ?, ?, "
             "(SELECT room_id FROM reading_room_tables WHERE id = ?), ?, ?, ?, ?, '2026-01-05T10:00:00.000Z', ?, ?, "
             "'x', 'x')",
             {id, kTenant, kLibrary, table, table, seat.empty() ? sqlite::Value(nullptr) : sqlite::Value(seat), member,
              reservation, std::string("org-1:L1:") + (seat.empty() ? table : seat), "org-1:L1:" + member});
    }
    void visit(const std::string& id, const std::string& member) {
        exec("INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, member_id, purpose, entry_method, "
             "entered_at, open_member_key, created_at, updated_at) VALUES (?, ?, ?, 'member', ?, 'study', 'manual', "
             "'2026-01-05T09:00:00.000Z', ?, 'x', 'x')",
             {id, kTenant, kLibrary, member, "org-1:L1:" + member});
    }
    Json dashboard() { return readingRooms().getReadingRoomDashboardData(kTenant, kLibrary); }
    // The position of a seat (or, with no seat, of the whole table).
    Json position(const Json& board, const std::string& table, const std::string& seat = "") {
        for (const auto& entry : board["positions"]) {
            if (entry["tableId"] == table && (seat.empty() ? entry["seatId"].is_null() : entry["seatId"] == seat)) {
                return entry;
            }
        }
        return nullptr;
    }
    Json contexts(const std::vector<std::string>& ids) {
        return readingRooms().getReadingRoomMemberContexts(kTenant, kLibrary, ids);
    }

    std::string hall, desk, seatA, seatB, annex, bench;
};

}  // namespace

TEST_F(ReadingRoomDashboardTest, PositionsAreListedRoomByRoomWithTheirBlockedStates) {
    const std::string empty = id(saveTable({{"room_id", hall}, {"identifier", "T2"}, {"reservation_mode", "seat"}}));
    const std::string fixed = id(saveTable({{"room_id", hall}, {"identifier", "T3"}, {"reservation_mode", "table"}}));
    Json board = dashboard();
    // Annex before Main hall; a seat-mode table without seats gives no position.
    ASSERT_EQ(board["positions"].size(), 4u);
    EXPECT_EQ(board["positions"][0]["roomName"], "Annex");
    EXPECT_EQ(board["positions"][0]["reservationMode"], "table");
    EXPECT_TRUE(board["positions"][0]["seatId"].is_null()) << "a whole table has no seat";
    EXPECT_EQ(board["positions"][1]["seatIdentifier"], "A");
    EXPECT_EQ(board["positions"][1]["reservationMode"], "seat") << "T1 inherits the hall's mode";
    EXPECT_EQ(board["positions"][3]["tableIdentifier"], "T3");
    EXPECT_TRUE(position(board, empty).is_null());
    EXPECT_EQ(board["capacity"], 4);
    EXPECT_EQ(board["available"], 4);
    EXPECT_EQ(board["rooms"].size(), 2u);

    const struct {
        const char* what;
        const char* sql;
        std::string table, seat;
        const char* status;
        int capacity;
    } cases[] = {
        {"seat under maintenance at an active table", "UPDATE reading_room_seats SET maintenance = 1 WHERE id = ?",
         desk, seatA, "maintenance", 3},
        {"inactive seat under maintenance", "UPDATE reading_room_seats SET is_active = 0, maintenance = 1 WHERE id = ?",
         desk, seatA, "maintenance", 3},
        {"seat of an inactive room", "UPDATE reading_rooms SET is_active = 0 WHERE id = (SELECT room_id FROM "
                                     "reading_room_seats WHERE id = ?)",
         desk, seatA, "inactive", 1},
        {"seat switched off", "UPDATE reading_room_seats SET is_active = 0 WHERE id = ?", desk, seatA,
         "inactive", 3},
        {"seat of an inactive table under maintenance", "UPDATE reading_room_tables SET is_active = 0, maintenance = 1 "
                                                        "WHERE id = (SELECT table_id FROM reading_room_seats WHERE id = ?)",
         desk, seatA, "maintenance", 2},
        {"whole table under maintenance", "UPDATE reading_room_tables SET maintenance = 1 WHERE id = ?", fixed, "",
         "maintenance", 3},
    };
    for (const auto& c : cases) {
        const auto savepoint = snapshot({"reading_rooms", "reading_room_tables", "reading_room_seats"});
        exec(c.sql, {c.seat.empty() ? c.table : c.seat});
        board = dashboard();
        EXPECT_EQ(position(board, c.table, c.seat)["status"], c.status) << c.what;
        EXPECT_EQ(board["capacity"], c.capacity) << c.what;
        exec("UPDATE reading_rooms SET is_active = 1");
        exec("UPDATE reading_room_tables SET is_active = 1, maintenance = 0");
        exec("UPDATE reading_room_seats SET is_active = 1, maintenance = 0");
        ASSERT_EQ(snapshot({"reading_rooms", "reading_room_tables", "reading_room_seats"}), savepoint);
    }
}

TEST_F(ReadingRoomDashboardTest, WhoHoldsEachPositionAndTheFigures) {
    // m-1 sits at seat A while m-2's booking for it runs; m-3 has booked seat B.
    seat("s-1", "m-1", desk, seatA);
    book("r-2", "m-2", desk, seatA, "2026-01-05T10:20:00.000Z", "2026-01-05T12:00:00.000Z");
    book("r-3", "m-3", desk, seatB, "2026-01-05T10:20:00.000Z", "2026-01-05T11:00:00.000Z");
    Json board = dashboard();
    const Json a = position(board, desk, seatA);
    EXPECT_EQ(a["status"], "occupied");
    EXPECT_EQ(a["memberId"], "m-1");
    EXPECT_EQ(a["memberName"], "Reader m-1");
    EXPECT_EQ(a["memberVisibleId"], "CARD-m-1");
    EXPECT_EQ(a["sessionId"], "s-1");
    EXPECT_EQ(a["reservationId"], "r-2") << "a walk-in's session names the booking at its seat";
    EXPECT_EQ(a["startsAt"], "2026-01-05T10:00:00.000Z");
    EXPECT_EQ(a["endsAt"], "2026-01-05T12:00:00.000Z") << "from the booking";
    EXPECT_EQ(a["paymentStatus"], "not_required");
    const Json b = position(board, desk, seatB);
    EXPECT_EQ(b["status"], "reserved");
    EXPECT_EQ(b["memberId"], "m-3");
    EXPECT_TRUE(b["sessionId"].is_null());
    EXPECT_EQ(position(board, bench)["status"], "available");
    EXPECT_TRUE(position(board, bench)["memberId"].is_null());
    EXPECT_EQ(board["capacity"], 3);
    EXPECT_EQ(board["occupied"], 1);
    EXPECT_EQ(board["available"], 0) << "3 positions, 1 seated, 2 bookings running";

    // Sessions at positions that no longer count make occupied larger than the capacity.
    exec("UPDATE reading_room_seats SET maintenance = 1");
    exec("UPDATE reading_room_tables SET maintenance = 1 WHERE id = ?", {bench});
    seat("s-2", "m-2", desk, seatB);
    board = dashboard();
    EXPECT_EQ(board["capacity"], 0);
    EXPECT_EQ(board["occupied"], 2);
    EXPECT_EQ(board["available"], 0);
    EXPECT_EQ(position(board, desk, seatB)["status"], "maintenance");
    EXPECT_EQ(position(board, desk, seatB)["memberId"], "m-2") << "the holder is shown whatever the state";
}

TEST_F(ReadingRoomDashboardTest, ALibraryWithoutRoomsStillCountsItsSessions) {
    seat("s-1", "m-1", desk, seatA);
    const Json board = readingRooms().getReadingRoomDashboardData(kTenant, "L2");
    EXPECT_EQ(board["capacity"], 0);
    EXPECT_EQ(board["available"], 0);
    EXPECT_TRUE(board["positions"].empty());
    exec("UPDATE reading_room_sessions SET library_id = 'L2'");
    EXPECT_EQ(readingRooms().getReadingRoomDashboardData(kTenant, "L2")["occupied"], 1);
}

TEST_F(ReadingRoomDashboardTest, TodaysBookingsAndTheNextArrivals) {
    setZone("Asia/Dhaka");  // the day runs from 2026-01-04T18:00Z
    book("before-day", "m-1", bench, nullptr, "2026-01-04T17:00:00.000Z", "2026-01-04T17:30:00.000Z", "completed");
    book("first-hour", "m-1", bench, nullptr, "2026-01-04T18:00:00.000Z", "2026-01-04T19:00:00.000Z", "checked_in");
    book("completed", "m-2", bench, nullptr, "2026-01-05T08:00:00.000Z", "2026-01-05T09:00:00.000Z", "completed");
    book("cancelled", "m-2", bench, nullptr, "2026-01-05T14:00:00.000Z", "2026-01-05T15:00:00.000Z", "cancelled");
    book("late-today", "m-3", bench, nullptr, "2026-01-05T17:59:59.000Z", "2026-01-05T18:30:00.000Z");
    book("tomorrow", "m-3", bench, nullptr, "2026-01-05T18:00:00.000Z", "2026-01-05T19:00:00.000Z");
    // Overdue past the 15-minute grace: a no-show before the figures are taken.
    book("overdue", "m-2", desk, seatB, "2026-01-05T10:14:00.000Z", "2026-01-05T11:00:00.000Z");
    for (int n = 0; n < 7; ++n) {
        const std::string created = "2026-01-02T00:00:0" + std::to_string(n) + ".000Z";
        book("next-" + std::to_string(n), "m-1", desk, seatA, "2026-01-06T10:00:00.000Z", "2026-01-06T11:00:00.000Z",
             n == 6 ? "checked_in" : "pending", created.c_str());
    }
    const Json board = dashboard();
    EXPECT_EQ(board["reservedToday"], 2) << "first-hour (checked in) and late-today";
    EXPECT_EQ(position(board, desk, seatB)["status"], "available");
    EXPECT_EQ(row("SELECT status FROM reading_room_reservations WHERE id = 'overdue'")->at("status"), "no_show");
    std::vector<std::string> upcoming;
    for (const auto& entry : board["upcoming"]) upcoming.push_back(entry["id"].get<std::string>());
    EXPECT_EQ(upcoming, (std::vector<std::string>{"next-5", "next-4", "next-3", "next-2", "next-1", "next-0"}));
    EXPECT_EQ(board["upcoming"][0]["member_name"], "Reader m-1");
}

TEST_F(ReadingRoomDashboardTest, MemberContextsTellWhereEachMemberIs) {
    book("overdue", "m-2", desk, seatB, "2026-01-05T10:00:00.000Z", "2026-01-05T11:00:00.000Z");
    for (const auto& ids : {std::vector<std::string>{}, std::vector<std::string>{"", ""}}) {
        EXPECT_EQ(contexts(ids), Json::object());
    }
    EXPECT_EQ(row("SELECT status FROM reading_room_reservations WHERE id = 'overdue'")->at("status"), "confirmed")
        << "nothing asked, nothing expired";

    seat("s-1", "m-1", desk, seatA);
    visit("v-1", "m-1");
    visit("v-3", "m-3");
    book("now", "m-3", bench, nullptr, "2026-01-05T10:25:00.000Z", "2026-01-05T12:00:00.000Z");
    book("later", "m-3", bench, nullptr, "2026-01-05T13:00:00.000Z", "2026-01-05T14:00:00.000Z");
    const Json found = contexts({"m-3", "m-1", "m-3", "", "m-2"});
    std::vector<std::string> order;
    for (const auto& [key, value] : found.items()) order.push_back(key);
    EXPECT_EQ(order, (std::vector<std::string>{"m-3", "m-1", "m-2"}));
    EXPECT_EQ(found["m-1"]["active_session"],
              (Json{{"id", "s-1"},
                    {"member_id", "m-1"},
                    {"started_at", "2026-01-05T10:00:00.000Z"},
                    {"room_name", "Main hall"},
                    {"table_identifier", "T1"},
                    {"seat_identifier", "A"},
                    {"attendance_source", "reading_room"}}))
        << "the seat wins over the open visit";
    EXPECT_EQ(found["m-3"]["active_session"]["attendance_source"], "visitor");
    EXPECT_EQ(found["m-3"]["active_session"]["id"], "v-3");
    EXPECT_EQ(found["m-3"]["active_session"]["started_at"], "2026-01-05T09:00:00.000Z");
    EXPECT_EQ(found["m-3"]["current_reservation"]["id"], "now");
    EXPECT_EQ(found["m-3"]["current_reservation"]["payment_status"], "not_required");
    EXPECT_TRUE(found["m-1"]["current_reservation"].empty());
    EXPECT_TRUE(found["m-2"]["active_session"].empty());
    EXPECT_TRUE(found["m-2"]["current_reservation"].empty()) << "the overdue booking expired first";
    EXPECT_EQ(row("SELECT status FROM reading_room_reservations WHERE id = 'overdue'")->at("status"), "no_show");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
