#include <gtest/gtest.h>

#include "core/database/sqlite/modules/reading_room/reading_room_store_fixture.h"
#include "core/database/sqlite/modules/reading_room/reading_room_values.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::ReadingRoomStoreTest;
using Json = nlohmann::ordered_json;

const std::vector<std::string> kLayoutTables = {"reading_rooms", "reading_room_tables", "reading_room_seats",
                                                "reading_room_closures", "audit_logs"};

class ReadingRoomLayoutTest : public ReadingRoomStoreTest {
protected:
    Json room(const char* name = "Main hall") { return saveRoom({{"name", name}}); }
    Json table(const std::string& roomId, const char* identifier, Json extra = Json::object()) {
        extra["room_id"] = roomId;
        extra["identifier"] = identifier;
        return saveTable(extra);
    }
};

}  // namespace

TEST_F(ReadingRoomLayoutTest, RoomTimesAndWeeklyHoursAreChecked) {
    const struct {
        Json values;
        const char* message;
    } cases[] = {
        {{{"name", "A"}, {"opens_at", "09:00"}, {"closes_at", "09:00"}}, "Closing time must be after opening time."},
        {{{"name", "A"}, {"opens_at", "9:00"}, {"closes_at", "20:00"}}, "Closing time must be after opening time."},
        {{{"name", "A"}, {"opens_at", "8:30"}, {"closes_at", "9:30"}}, "Closing time must be after opening time."},
        {{{"name", "A"}, {"opens_at", "08:00"}, {"closes_at", "24:00"}}, "Closing time must be after opening time."},
        {{{"name", "A"}, {"operating_hours", {{"1", {{"opensAt", "8:00"}, {"closesAt", "17:00"}}}}}},
         "Closing time must be after opening time."},
        {{{"name", "A"}, {"operating_hours", {{"1", {{"opensAt", "17:00"}, {"closesAt", "09:00"}}}}}},
         "Closing time must be after opening time."},
        {{{"name", "A"}, {"operating_hours", {{"7", {{"closed", true}}}}}},
         "Weekly operating hours contain an invalid day."},
        {{{"name", "A"}, {"operating_hours", {{"1", "09:00-17:00"}}}}, "Weekly operating hours contain an invalid day."},
        {{{"name", "A"}, {"operating_hours", Json::array()}}, "Weekly operating hours are invalid."},
        {{{"name", "A"}, {"operating_hours_json", "{not json"}}, "Weekly operating hours are invalid."},
        {{{"name", "  "}}, "Room name is required."},
        {{{"name", "A"}, {"hourly_rate", "2.015"}},
         "The hourly rate must be an amount of zero or more with at most two decimals."},
    };
    for (const auto& c : cases) {
        const auto before = snapshot(kLayoutTables);
        EXPECT_EQ(refusal([&] { saveRoom(c.values); }), c.message) << c.values.dump();
        EXPECT_EQ(snapshot(kLayoutTables), before) << c.values.dump();
    }
}

TEST_F(ReadingRoomLayoutTest, WeeklyHoursAreStoredInOneFormAndASaveWithoutThemClearsThem) {
    const Json saved = saveRoom({{"name", "  Quiet room "},
                                 {"hourly_rate", "12.5"},
                                 {"operating_hours",
                                  {{"03", {{"opensAt", "10:00"}, {"closesAt", "14:00"}}},
                                   {"0", {{"closed", "TRUE"}, {"opensAt", "09:00"}, {"closesAt", "12:00"}}}}}});
    EXPECT_EQ(saved["name"], "Quiet room");
    EXPECT_EQ(saved["hourly_rate"], 12.5);
    EXPECT_EQ(saved["opens_at"], "08:00");
    EXPECT_EQ(saved["reservation_mode"], "seat");
    EXPECT_EQ(Json::parse(saved["operating_hours_json"].get<std::string>()),
              Json::parse(R"({"0":{"closed":true,"opensAt":"","closesAt":""},)"
                          R"("3":{"closed":false,"opensAt":"10:00","closesAt":"14:00"}})"));

    // The stored text form given back is checked the same way.
    Json again = saved;
    again.erase("operating_hours");
    const Json resaved = saveRoom(again);
    EXPECT_EQ(resaved["operating_hours_json"], saved["operating_hours_json"]);
    EXPECT_EQ(resaved["created_at"], saved["created_at"]);

    Json cleared = saved;
    cleared.erase("operating_hours_json");
    EXPECT_TRUE(saveRoom(cleared)["operating_hours_json"].is_null());
    const auto audits = auditRows("reading_room");
    ASSERT_EQ(audits.size(), 3u);
    EXPECT_EQ(audits[0]["event"], "CREATE");
    EXPECT_EQ(audits[2]["event"], "UPDATE");
}

TEST_F(ReadingRoomLayoutTest, RecordsOfAnotherLibraryAreNotFoundAndStayAsTheyWere) {
    const Json otherRoom = room("Branch room");
    exec("UPDATE reading_rooms SET library_id = 'L2'");
    exec("INSERT INTO reading_room_tables (id, tenant_id, library_id, room_id, identifier, created_at, updated_at) "
         "VALUES ('t-L2', 'org-1', 'L2', ?, 'T1', 'x', 'x')",
         {id(otherRoom)});
    exec("INSERT INTO reading_room_seats (id, tenant_id, library_id, room_id, table_id, identifier, created_at, "
         "updated_at) VALUES ('s-L2', 'org-1', 'L2', ?, 't-L2', 'A', 'x', 'x')",
         {id(otherRoom)});
    const Json mine = room("Main hall");
    const Json myTable = table(id(mine), "M1");

    const struct {
        std::function<void()> save;
        const char* message;
    } cases[] = {
        {[&] { saveRoom({{"id", id(otherRoom)}, {"name", "Taken over"}}); }, "Reading Room not found."},
        {[&] { table(id(otherRoom), "T9"); }, "Reading Room not found."},
        {[&] { table(id(mine), "T9", {{"id", "t-L2"}}); }, "Reading Room table not found."},
        {[&] { saveSeat({{"table_id", "t-L2"}, {"identifier", "B"}}); }, "Reading Room table not found."},
        {[&] { saveSeat({{"id", "s-L2"}, {"table_id", id(myTable)}, {"identifier", "Z"}}); },
         "Reading Room seat not found."},
        {[&] {
             readingRooms().saveReadingRoomClosureData(kTenant, kLibrary,
                                                       {{"room_id", id(otherRoom)}, {"closed_date", "2026-02-01"}});
         },
         "Reading Room not found."},
    };
    for (const auto& c : cases) {
        const auto before = snapshot(kLayoutTables);
        EXPECT_EQ(refusal(c.save), c.message);
        EXPECT_EQ(snapshot(kLayoutTables), before) << c.message;
    }
    EXPECT_EQ(row("SELECT name FROM reading_rooms WHERE id = ?", {id(otherRoom)})->at("name"), "Branch room");
    // Nor is it read.
    const auto rooms = readingRooms().getReadingRoomRows(kTenant, kLibrary);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0]["name"], "Main hall");

    signInStaff({}, {"L2"});
    EXPECT_EQ(refusal([&] { room("Mine now"); }), "The current staff account cannot access this library.");
}

TEST_F(ReadingRoomLayoutTest, ATakenIdentifierIsRefusedAndTheFirstRecordKept) {
    const Json hall = room();
    const Json annex = room("Annex");
    const Json first = table(id(hall), "T1", {{"name", "Window"}, {"seat_count", 2}});
    const auto before = snapshot(kLayoutTables);
    EXPECT_EQ(refusal([&] { table(id(hall), " T1 "); }), "This identifier is already used here.");
    EXPECT_EQ(snapshot(kLayoutTables), before);
    const Json second = table(id(hall), "T2");
    EXPECT_EQ(refusal([&] { table(id(hall), "T1", {{"id", id(second)}}); }), "This identifier is already used here.");
    EXPECT_EQ(refusal([&] { saveSeat({{"table_id", id(first)}, {"identifier", "A"}}); }),
              "This identifier is already used here.");
    EXPECT_EQ(row("SELECT name FROM reading_room_tables WHERE id = ?", {id(first)})->at("name"), "Window");
    EXPECT_EQ(seatsOf(id(first)), (std::vector<std::string>{"A:1", "B:1"}));

    // The same identifier in another room, or a table saved again under its own, is fine.
    EXPECT_EQ(table(id(annex), "T1")["identifier"], "T1");
    EXPECT_EQ(table(id(hall), "T1", {{"id", id(first)}, {"name", "Corner"}})["name"], "Corner");
    EXPECT_EQ(refusal([&] { table(id(hall), ""); }), "Table identifier is required.");
    EXPECT_EQ(refusal([&] { saveSeat({{"table_id", id(first)}, {"identifier", " "}}); }), "Seat identifier is required.");
}

TEST_F(ReadingRoomLayoutTest, SeatsAreNamedLikeSpreadsheetColumns) {
    const std::pair<long long, const char*> names[] = {{0, "A"},   {2, "C"},   {25, "Z"},  {26, "AA"},
                                                       {27, "AB"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& [index, name] : names) EXPECT_EQ(reading_room::seatIdentifier(index), name) << index;

    const Json hall = room();
    const Json desk = table(id(hall), "T1", {{"seat_count", 3}});
    EXPECT_EQ(seatsOf(id(desk)), (std::vector<std::string>{"A:1", "B:1", "C:1"}));
    EXPECT_EQ(row("SELECT group_concat(display_order) AS o FROM reading_room_seats WHERE table_id = ?",
                  {id(desk)})->at("o"),
              "0,1,2");
    table(id(hall), "T1", {{"id", id(desk)}, {"seat_count", 28}});
    const auto seats = seatsOf(id(desk));
    ASSERT_EQ(seats.size(), 28u);
    EXPECT_EQ(seats[3], "D:1");
    EXPECT_EQ(seats[25], "Z:1");
    EXPECT_EQ(seats[26], "AA:1");
    EXPECT_EQ(seats[27], "AB:1");
}

TEST_F(ReadingRoomLayoutTest, LoweringTheSeatCountKeepsReservedSeatsAndRaisingItAgainAddsNone) {
    const Json hall = room();
    const Json desk = table(id(hall), "T1", {{"seat_count", 4}});
    reserve(id(desk), seatId(id(desk), "C"), "2026-01-05T09:00:00.000Z", "2026-01-05T10:00:00.000Z");
    reserve(id(desk), seatId(id(desk), "D"), "2026-01-05T09:00:00.000Z", "2026-01-05T10:00:00.000Z", "cancelled");
    table(id(hall), "T1", {{"id", id(desk)}, {"seat_count", 2}});
    EXPECT_EQ(seatsOf(id(desk)), (std::vector<std::string>{"A:1", "B:1", "C:1", "D:0"}));
    table(id(hall), "T1", {{"id", id(desk)}, {"seat_count", 4}});
    EXPECT_EQ(seatsOf(id(desk)), (std::vector<std::string>{"A:1", "B:1", "C:1", "D:0"}));
    // Without the key the seats are left alone; an empty count switches off every free seat.
    table(id(hall), "T1", {{"id", id(desk)}});
    EXPECT_EQ(seatsOf(id(desk)), (std::vector<std::string>{"A:1", "B:1", "C:1", "D:0"}));
    table(id(hall), "T1", {{"id", id(desk)}, {"seat_count", ""}});
    EXPECT_EQ(seatsOf(id(desk)), (std::vector<std::string>{"A:0", "B:0", "C:1", "D:0"}));

    for (const Json& count : {Json(-1), Json("three"), Json::array()}) {
        const auto before = snapshot(kLayoutTables);
        EXPECT_EQ(refusal([&] { table(id(hall), "T1", {{"id", id(desk)}, {"seat_count", count}}); }),
                  "The number of seats must be a whole number of zero or more.")
            << count.dump();
        EXPECT_EQ(snapshot(kLayoutTables), before);
    }
}

TEST_F(ReadingRoomLayoutTest, AResizeSkipsIdentifiersTheTableAlreadyUses) {
    const Json hall = room();
    const Json desk = table(id(hall), "T1", {{"name", "Before"}, {"seat_count", 2}});
    saveSeat({{"table_id", id(desk)}, {"identifier", "D"}, {"display_order", 2}});
    // Three seats exist, so the fourth place would be "D", which the hand-made seat already has.
    table(id(hall), "T1", {{"id", id(desk)}, {"name", "After"}, {"seat_count", 5}});
    EXPECT_EQ(seatsOf(id(desk)), (std::vector<std::string>{"A:1", "B:1", "D:1", "E:1", "F:1"}));
}

TEST_F(ReadingRoomLayoutTest, RoomsComeWithTheirTablesAndSeatsInOrder) {
    const Json b = room("B room");
    const Json a = room("A room");
    table(id(b), "T2", {{"display_order", 1}, {"seat_count", 1}});
    const Json first = table(id(b), "T9", {{"display_order", 0}, {"is_active", false}, {"seat_count", 2}});
    saveSeat({{"table_id", id(first)}, {"identifier", "A"}, {"id", seatId(id(first), "A")}, {"maintenance", "true"},
              {"display_order", 5}});
    const auto rooms = readingRooms().getReadingRoomRows(kTenant, kLibrary);
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0]["id"], id(a));
    EXPECT_TRUE(rooms[0]["tables"].empty());
    const Json& tables = rooms[1]["tables"];
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0]["identifier"], "T9");
    EXPECT_EQ(tables[0]["is_active"], 0);
    EXPECT_EQ(tables[0]["seats"][0]["identifier"], "B");
    EXPECT_EQ(tables[0]["seats"][1]["identifier"], "A");
    EXPECT_EQ(tables[0]["seats"][1]["maintenance"], 1);
    EXPECT_EQ(tables[1]["seats"].size(), 1u);
}

TEST_F(ReadingRoomLayoutTest, ClosuresAreOnePerRoomAndDate) {
    const Json hall = room();
    const Json annex = room("Annex");
    auto close = [&](const std::string& roomId, const char* date, const char* reason) {
        return readingRooms().saveReadingRoomClosureData(kTenant, kLibrary,
                                                         {{"room_id", roomId}, {"closed_date", date}, {"reason", reason}});
    };
    const Json first = close(id(hall), "2026-03-10", "Painting");
    clock().advance(std::chrono::hours(1));
    const Json again = close(id(hall), "2026-03-10", "Painting, second coat");
    EXPECT_EQ(again["id"], first["id"]);
    EXPECT_EQ(again["created_at"], first["created_at"]);
    EXPECT_EQ(again["reason"], "Painting, second coat");
    close(id(annex), "2026-03-01", "Inventory");
    close(id(hall), "2026-03-01", "Inventory");
    const auto closures = readingRooms().getReadingRoomClosureRows(kTenant, kLibrary);
    ASSERT_EQ(closures.size(), 3u);
    EXPECT_EQ(closures[2]["closed_date"], "2026-03-10");
    const auto audits = auditRows("reading_room_closure");
    EXPECT_EQ(audits[0]["event"], "CREATE");
    EXPECT_EQ(audits[1]["event"], "UPDATE");

    for (const char* date : {"2026-3-10", "10/03/2026", "2026-02-30", ""}) {
        EXPECT_EQ(refusal([&] { close(id(hall), date, "x"); }), "Choose a valid closure date.") << date;
    }
    const auto counter = store().changeCounter();
    readingRooms().deleteReadingRoomClosureData(kTenant, kLibrary, "no-such-closure");
    EXPECT_EQ(store().changeCounter(), counter);
    readingRooms().deleteReadingRoomClosureData(kTenant, kLibrary, id(first));
    EXPECT_EQ(readingRooms().getReadingRoomClosureRows(kTenant, kLibrary).size(), 2u);
    EXPECT_EQ(auditRows("reading_room_closure").back()["event"], "DELETE");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
