#include "features/reading_room/domain/reading_room_desk_rules.h"

#include <gtest/gtest.h>

namespace shelvora::reading_room_desk {
namespace {

TEST(ReadingRoomDeskRules, LooseReadersFollowTheirTables) {
    EXPECT_EQ(toInt(Json(7.9)), 7);
    EXPECT_EQ(toInt(Json(-2.9)), -2);
    EXPECT_EQ(toInt(Json("7")), 7);
    EXPECT_EQ(toInt(Json("-7")), -7);
    for (const Json& zero : {Json("7.9"), Json(), Json(""), Json("true"), Json(true), Json("7 "), Json::object()})
        EXPECT_EQ(toInt(zero), 0) << zero.dump();

    struct Flag {
        Json value;
        bool fallback;
        bool expected;
    };
    for (const Flag& c : std::vector<Flag>{{Json(), true, true},     {Json(), false, false},   {Json("Off"), true, false},
                                           {Json(0.0), true, false}, {Json("maybe"), false, false},
                                           {Json(" TRUE "), false, true}, {Json("2"), false, false}, {Json(2), false, true},
                                           {Json(""), true, true},   {Json(false), true, false}})
        EXPECT_EQ(readingRoomFlag(c.value, c.fallback), c.expected) << c.value.dump();
}

TEST(ReadingRoomDeskRules, HumanizeAndPositionKeys) {
    EXPECT_EQ(humanize("in_house_lending"), "In House Lending");
    EXPECT_EQ(humanize("no_show"), "No Show");
    EXPECT_EQ(humanize(""), "");
    EXPECT_EQ(humanize("a__b"), "A  B");
    EXPECT_EQ(humanize("USA_now"), "USA Now");

    const auto key = [](const Json& position) { return readingRoomPositionKey(&position); };
    EXPECT_EQ(readingRoomPositionKey(nullptr), "");
    EXPECT_EQ(key({{"tableId", "t1"}, {"seatId", "s4"}}), "t1:s4");
    EXPECT_EQ(key({{"tableId", "t1"}}), "t1:table");
    EXPECT_EQ(key({{"table_id", 12}}), "12:table");
    EXPECT_EQ(key(Json::object()), ":table");
    EXPECT_EQ(key({{"tableId", "a"}, {"table_id", "b"}}), "a:table");
    EXPECT_EQ(key({{"seat_id", "s9"}}), ":s9");
}

TEST(ReadingRoomDeskRules, ColoursAndFigureWidths) {
    EXPECT_EQ(statusChipColour("no_show"), 0xEF4444u);
    EXPECT_EQ(statusChipColour("checked_in"), 0x14B8A6u);
    EXPECT_EQ(statusChipColour("reserved"), 0xF59E0Bu);
    for (const char* grey : {"occupied", "maintenance", "inactive", "Active"}) EXPECT_EQ(statusChipColour(grey), 0x9E9E9Eu);
    EXPECT_EQ(positionDotColour("occupied"), 0xEF4444u);
    EXPECT_EQ(positionDotColour("maintenance"), 0xF59E0Bu);
    EXPECT_EQ(positionDotColour("inactive"), 0x9E9E9Eu);
    EXPECT_EQ(positionDotColour("cleaning"), 0x10B981u);

    EXPECT_EQ(figuresPerLine(1049), 2);
    EXPECT_EQ(figuresPerLine(1050), 4);
    EXPECT_EQ(figuresPerLine(559), 1);
    EXPECT_EQ(figuresPerLine(560), 2);
    EXPECT_EQ(figureTileWidth(1200), 291);
}

TEST(ReadingRoomDeskRules, ActionMessagesNeverEchoTheError) {
    struct Case {
        const char* error;
        ActionMessage group;
    };
    for (const Case& c : std::vector<Case>{
             {"READING_ROOM_ALLOCATION_REQUIRED", ActionMessage::AllocationRequired},
             {"Reading room allocation is required", ActionMessage::AllocationRequired},
             {"Choose an active Reading Room session first.", ActionMessage::NotCheckedIn},
             {"This item is already assigned to an active Reading Room session.", ActionMessage::AlreadyAssigned},
             {"Only Reference Only items", ActionMessage::NotEligible},
             {"No item copy matches this accession number or scan.", ActionMessage::NoItemMatch},
             {"Choose a member who is currently checked in.", ActionMessage::Generic},
             {"This reservation cannot be checked in.", ActionMessage::Generic},
             {"This Reading Room session is not active.", ActionMessage::Generic}})
        EXPECT_EQ(actionMessageGroup(c.error), c.group) << c.error;
}

TEST(ReadingRoomDeskRules, PositionsComeFromTheTableModeAndTheirRecords) {
    const Json seatRoom = {{"reservation_mode", "seat"}};
    const Json tableRoom = {{"reservation_mode", "table"}};
    const Json table = {{"id", "t1"}, {"identifier", "T1"}, {"reservation_mode", "inherit"},
                        {"seats", Json::array({{{"id", "s1"}, {"identifier", "A"}}, 5,
                                               {{"id", "s2"}, {"identifier", "B"}, {"maintenance", true}},
                                               {{"id", "s3"}, {"identifier", "C"}, {"is_active", "no"}}})}};
    const auto seats = tablePositions(seatRoom, table);
    ASSERT_EQ(seats.size(), 3u);
    EXPECT_EQ(*seats[1].seatId, "s2");
    const auto whole = tablePositions(tableRoom, table);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_FALSE(whole[0].seatId);
    EXPECT_EQ(whole[0].identifier, "T1");
    EXPECT_TRUE(tablePositions(seatRoom, {{"id", "t2"}}).empty());
    EXPECT_EQ(effectiveReservationMode(Json::object(), Json::object()), "seat");

    EXPECT_EQ(positionStatus(std::nullopt, seats[0].own), "available");
    EXPECT_EQ(positionStatus(std::nullopt, seats[1].own), "maintenance");
    EXPECT_EQ(positionStatus(std::nullopt, seats[2].own), "inactive");

    const Json dashboard = {{"positions", Json::array({"junk",
                                                       {{"tableId", "t1"}, {"seatId", "s1"}, {"status", "occupied"}},
                                                       {{"tableId", "t1"}, {"seatId", ""}, {"status", "reserved"}},
                                                       {{"tableId", "t9"}, {"status", "reserved"}}})}};
    const DashboardPositions held(dashboard);
    EXPECT_EQ(positionStatus(held.find("t1", std::string("s1")), seats[0].own), "occupied");
    // A whole-table record must have no seat at all: "" is a different seat.
    EXPECT_FALSE(held.find("t1", std::nullopt));
    EXPECT_TRUE(held.find("t9", std::nullopt));
    EXPECT_EQ(textOf(*held.find("t1", std::string("")), "status"), "reserved");
    EXPECT_FALSE(DashboardPositions(Json::object()).find("t1", std::string("s1")));
    // The first record of a position wins; table and seat ids cannot run together.
    const DashboardPositions twice(Json{{"positions", Json::array({{{"tableId", "t1"}, {"seatId", "s1"}, {"status", "occupied"}},
                                                                   {{"tableId", "t1"}, {"seatId", "s1"}, {"status", "reserved"}},
                                                                   {{"tableId", "t1s"}, {"seatId", "1"}, {"status", "reserved"}},
                                                                   {{"tableId", 7}, {"status", "reserved"}}})}});
    EXPECT_EQ(textOf(*twice.find("t1", std::string("s1")), "status"), "occupied");
    EXPECT_FALSE(twice.find("t", std::string("1s1")));
    EXPECT_TRUE(twice.find("7", std::nullopt));
}

TEST(ReadingRoomDeskRules, TimesAreShownOnTheOrganizationsClock) {
    const auto dhaka = deskDateTime(Json("2025-12-31T23:30:00Z"), "Asia/Dhaka");
    ASSERT_TRUE(dhaka);
    EXPECT_EQ(dhaka->day, 1);
    EXPECT_EQ(dhaka->month, 1);
    EXPECT_EQ(dhaka->hour, 5);
    EXPECT_EQ(dhaka->minute, 30);
    const auto offset = deskDateTime(Json("2025-03-14 09:05:00+02:00"), "UTC");
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->hour, 7);
    // Without a designator the text is already the organization's time.
    const auto bare = deskDateTime(Json("2025-03-14T09:05:00"), "Asia/Dhaka");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->day, 14);
    EXPECT_EQ(bare->month, 3);
    EXPECT_EQ(bare->hour, 9);
    for (const Json& none : {Json(), Json(""), Json("soon"), Json(5)}) EXPECT_FALSE(deskDateTime(none, "UTC")) << none.dump();
}

TEST(ReadingRoomDeskRules, ContextKeysJoinTheFourParts) {
    EXPECT_EQ(contextKey("local", "", "lib-1", "a@b"), "local||lib-1|a@b");
    EXPECT_NE(contextKey("local", "t", "lib-1", "a"), contextKey("local", "t", "lib-2", "a"));
}

}  // namespace
}  // namespace shelvora::reading_room_desk
