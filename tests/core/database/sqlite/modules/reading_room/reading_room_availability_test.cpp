#include <gtest/gtest.h>

#include "core/database/sqlite/modules/reading_room/reading_room_hours.h"
#include "core/database/sqlite/modules/reading_room/reading_room_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::ReadingRoomStoreTest;
using Json = nlohmann::ordered_json;

constexpr const char* kMonday = "2026-01-05";
constexpr const char* kWednesday = "2026-01-07";
constexpr const char* kSunday = "2026-01-04";

class ReadingRoomAvailabilityTest : public ReadingRoomStoreTest {
protected:
    ReadingRoomAvailabilityTest() {
        hall = id(saveRoom({{"name", "Main hall"}}));
        desk = id(saveTable({{"room_id", hall}, {"identifier", "T1"}, {"seat_count", 2}}));
    }

    Json availability(int minutes, const char* date = kMonday, const std::string& room = "") {
        return readingRooms().getReadingRoomAvailabilityData(kTenant, kLibrary, room.empty() ? hall : room, minutes,
                                                             date);
    }
    std::vector<std::string> starts(const Json& answer) {
        std::vector<std::string> texts;
        for (const auto& slot : answer["slots"]) texts.push_back(slot["localStart"].get<std::string>());
        return texts;
    }
    std::string reason(int minutes, const char* date = kMonday) {
        const Json answer = availability(minutes, date);
        EXPECT_TRUE(answer["slots"].empty());
        return answer["closed"] == true ? answer["reason"].get<std::string>() : "(open)";
    }
    // "T1/A" for a seat, "T1" for a whole table.
    std::vector<std::string> free(const Json& slot) {
        std::vector<std::string> names;
        for (const auto& position : slot["positions"]) {
            const std::string seat = position["seat"].get<std::string>();
            names.push_back(position["table"].get<std::string>() + (seat.empty() ? "" : "/" + seat));
        }
        return names;
    }
    void setSettings(const Json& values) { readingRooms().saveReadingRoomSettingsData(kTenant, kLibrary, values); }

    std::string hall;
    std::string desk;
};

}  // namespace

TEST_F(ReadingRoomAvailabilityTest, StartsStepBySlotUntilTheStayWouldPassClosing) {
    const Json twoHours = availability(120);
    EXPECT_EQ(twoHours["closed"], false);
    EXPECT_EQ(twoHours["reason"], "");
    EXPECT_EQ(twoHours["durationMinutes"], 120);
    const auto hourly = starts(twoHours);
    ASSERT_EQ(hourly.size(), 11u);
    EXPECT_EQ(hourly.front(), "08:00");
    EXPECT_EQ(hourly.back(), "18:00");
    EXPECT_EQ(twoHours["slots"].back()["localEnd"], "20:00");
    EXPECT_EQ(twoHours["slots"][0]["startsAt"], "2026-01-05T08:00:00.000Z");
    EXPECT_EQ(twoHours["slots"][0]["available"], 2);

    setSettings({{"slot_minutes", 30}, {"minimum_minutes", 30}, {"maximum_minutes", 240}});
    const auto halfHourly = starts(availability(90));
    ASSERT_EQ(halfHourly.size(), 22u);
    EXPECT_EQ(halfHourly[1], "08:30");
    EXPECT_EQ(halfHourly.back(), "18:30");
}

TEST_F(ReadingRoomAvailabilityTest, TodayOffersOnlyStartsStillToCome) {
    setClock("2026-01-05T10:00:00");
    const auto today = starts(availability(60));
    ASSERT_FALSE(today.empty());
    EXPECT_EQ(today.front(), "11:00") << "a start at this very instant is gone";
    setClock("2026-01-05T19:30:00");
    const Json late = availability(60);
    EXPECT_EQ(late["closed"], false);
    EXPECT_TRUE(late["slots"].empty());
}

TEST_F(ReadingRoomAvailabilityTest, ClosedDaysAnswerWithTheirReason) {
    EXPECT_EQ(reason(13 * 60), "Choose a time within the Reading Room operating hours.");
    EXPECT_EQ(reason(60, kSunday), "The Reading Room is closed on this day.") << "no calendar row: Sunday only";
    setWeeklyHolidays("not a list");
    EXPECT_EQ(reason(60, kSunday), "The Reading Room is closed on this day.");
    setWeeklyHolidays("[]");
    EXPECT_EQ(availability(60, kSunday)["closed"], false);
    setWeeklyHolidays("[\"1\", 3]");
    EXPECT_EQ(reason(60, kMonday), "The Reading Room is closed on this day.");
    setWeeklyHolidays("[]");

    exec("INSERT INTO organization_holidays (id, tenant_id, holiday_date, created_at, updated_at) "
         "VALUES ('h1', 'org-1', ?, 'x', 'x')",
         {kMonday});
    EXPECT_EQ(reason(60), "The Reading Room is closed for a library holiday.");
    exec("DELETE FROM organization_holidays");
    readingRooms().saveReadingRoomClosureData(kTenant, kLibrary, {{"room_id", hall}, {"closed_date", kMonday}});
    EXPECT_EQ(reason(60), "The Reading Room is closed on this date.");

    saveRoom({{"id", hall},
              {"name", "Main hall"},
              {"operating_hours", {{"3", {{"closed", true}}}, {"4", {{"opensAt", "10:00"}, {"closesAt", "14:00"}}}}}});
    EXPECT_EQ(reason(60, kWednesday), "The Reading Room is closed on this day.");
    const auto thursday = starts(availability(60, "2026-01-08"));
    EXPECT_EQ(thursday, (std::vector<std::string>{"10:00", "11:00", "12:00", "13:00"}));

    saveRoom({{"id", hall}, {"name", "Main hall"}, {"is_active", false}});
    EXPECT_EQ(reason(60, kWednesday), "Reading Room unavailable");
    saveRoom({{"id", hall}, {"name", "Main hall"}});
    setSettings({{"reservations_enabled", false}});
    EXPECT_EQ(reason(60, kWednesday), "Reservations are disabled.");
    setSettings({{"reservations_enabled", true}});

    EXPECT_THROW(availability(60, "2026-13-01"), std::invalid_argument);
    EXPECT_THROW(availability(0, kWednesday), std::invalid_argument);
    const std::string otherRoom = id(saveRoom({{"name", "Branch"}}, "L2"));
    EXPECT_EQ(availability(60, kWednesday, otherRoom)["reason"], "Reading Room unavailable");
}

TEST_F(ReadingRoomAvailabilityTest, RatesApplyOnlyWithPaidUseAndTotalsAreExact) {
    saveRoom({{"id", hall}, {"name", "Main hall"}, {"hourly_rate", 50}});
    saveSeat({{"id", seatId(desk, "A")}, {"table_id", desk}, {"identifier", "A"}, {"hourly_rate", "75.5"}});
    const auto firstPositions = [&](int minutes) { return availability(minutes)["slots"][0]["positions"]; };
    for (const auto& position : firstPositions(90)) {
        EXPECT_EQ(position["hourlyRate"], 0.0);
        EXPECT_EQ(position["totalAmount"], 0.0);
    }
    setSettings({{"paid_usage_enabled", true}, {"default_hourly_rate", "2.01"}});
    const Json paid = firstPositions(90);
    EXPECT_EQ(paid[0]["seat"], "A");
    EXPECT_EQ(paid[0]["hourlyRate"], 75.5);
    EXPECT_EQ(paid[0]["totalAmount"], 113.25);
    EXPECT_EQ(paid[1]["hourlyRate"], 50.0) << "seat B takes the room's rate";
    EXPECT_EQ(paid[1]["totalAmount"], 75.0);

    // The default rate where neither the room nor its table and seat set one; halves round up.
    saveRoom({{"id", hall}, {"name", "Main hall"}});
    saveSeat({{"id", seatId(desk, "A")}, {"table_id", desk}, {"identifier", "A"}});
    EXPECT_EQ(firstPositions(30)[0]["totalAmount"], 1.01) << "2.01 for half an hour";
    EXPECT_EQ(firstPositions(30)[0]["hourlyRate"], 2.01);
}

TEST_F(ReadingRoomAvailabilityTest, WhatHoldsASeatOrATable) {
    const std::string whole =
        id(saveTable({{"room_id", hall}, {"identifier", "T2"}, {"reservation_mode", "table"}, {"seat_count", 2}}));
    saveTable({{"room_id", hall}, {"identifier", "T3"}, {"maintenance", true}, {"seat_count", 2}});
    saveSeat({{"id", seatId(desk, "B")}, {"table_id", desk}, {"identifier", "B"}, {"maintenance", 1}});
    const auto slotFree = [&](std::size_t slot) { return free(availability(60)["slots"][slot]); };
    EXPECT_EQ(slotFree(0), (std::vector<std::string>{"T1/A", "T2"}));

    openSession(desk, seatId(desk, "A"));
    reserve(whole, seatId(whole, "B"), "2026-01-05T09:30:00.000Z", "2026-01-05T10:30:00.000Z");
    // A whole-table reservation of the seat-by-seat table holds none of its seats.
    saveSeat({{"id", seatId(desk, "B")}, {"table_id", desk}, {"identifier", "B"}});
    reserve(desk, nullptr, "2026-01-05T08:00:00.000Z", "2026-01-05T20:00:00.000Z");
    reserve(desk, seatId(desk, "B"), "2026-01-05T11:00:00.000Z", "2026-01-05T12:00:00.000Z", "cancelled");
    const Json slots = availability(60)["slots"];
    EXPECT_EQ(free(slots[0]), (std::vector<std::string>{"T1/B", "T2"})) << "08:00: seat A is occupied";
    EXPECT_EQ(free(slots[1]), (std::vector<std::string>{"T1/B"})) << "09:00 overlaps the T2 reservation";
    EXPECT_EQ(free(slots[2]), (std::vector<std::string>{"T1/B"})) << "10:00 still overlaps it";
    EXPECT_EQ(free(slots[3]), (std::vector<std::string>{"T1/B", "T2"})) << "11:00: a cancelled reservation holds nothing";
    EXPECT_EQ(slots[1]["available"], 1);
}

TEST_F(ReadingRoomAvailabilityTest, HoursAreTheOrganizationsWallClock) {
    setZone("Asia/Dhaka");
    const Json dhaka = availability(60);
    EXPECT_EQ(dhaka["slots"][0]["startsAt"], "2026-01-05T02:00:00.000Z");
    EXPECT_EQ(dhaka["slots"][0]["localStart"], "08:00");

    // The day clocks go forward (a Sunday): starts move in elapsed time, so the wall clock jumps.
    setZone("America/New_York");
    setWeeklyHolidays("[]");
    saveRoom({{"id", hall}, {"name", "Main hall"}, {"opens_at", "01:00"}, {"closes_at", "05:00"}});
    const Json spring = availability(60, "2026-03-08");
    EXPECT_EQ(starts(spring), (std::vector<std::string>{"01:00", "03:00", "04:00"}));
    EXPECT_EQ(spring["slots"][1]["startsAt"], "2026-03-08T07:00:00.000Z");
    EXPECT_EQ(spring["slots"][0]["localEnd"], "03:00");

    setZone("Not/AZone");
    EXPECT_EQ(availability(60, kMonday)["slots"][0]["startsAt"], "2026-01-05T01:00:00.000Z");
}

TEST_F(ReadingRoomAvailabilityTest, TheOpeningTestRefusesAStayOverMidnight) {
    saveRoom({{"id", hall}, {"name", "Main hall"}, {"opens_at", "00:00"}, {"closes_at", "23:59"}});
    const Json room = *row("SELECT * FROM reading_rooms WHERE id = ?", {hall});
    const reading_room::RoomClock utc("UTC");
    const auto at = [&](int day, int hour, int minute) {
        return utc.at(CalendarDate{2026, 1, day}, hour * 60 + minute);
    };
    const auto test = [&](auto start, auto end) {
        return refusal([&] {
            store().withConnection([&](sqlite::Connection& db) {
                reading_room::assertRoomOpen(db, kTenant, room, start, end, utc);
            });
        });
    };
    EXPECT_EQ(test(at(5, 23, 0), at(6, 0, 0)), "Reading Room reservations cannot cross midnight.");
    EXPECT_EQ(test(at(5, 22, 0), at(5, 23, 59)), "(saved)") << "ending at closing time is allowed";
    EXPECT_EQ(test(at(5, 22, 0), at(5, 23, 59) + std::chrono::seconds(1)),
              "Choose a time within the Reading Room operating hours.");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
