#include "features/reading_room/domain/reading_room_setup_rules.h"

#include <gtest/gtest.h>

namespace shelvora::reading_room_setup {
namespace {

TEST(ReadingRoomSetupRules, TheDirtyCheckComparesTextForms) {
    EXPECT_TRUE(mapsEqual(Json{{"slot_minutes", 60}}, Json{{"slot_minutes", "60"}}));
    EXPECT_FALSE(mapsEqual(Json{{"auto_no_show", 1}}, Json{{"auto_no_show", true}}));
    // Missing, null and empty all read as "".
    EXPECT_TRUE(mapsEqual(Json{{"a", ""}}, Json::object()));
    EXPECT_TRUE(mapsEqual(Json{{"a", nullptr}}, Json{{"a", ""}}));
    EXPECT_FALSE(mapsEqual(Json{{"a", 0}}, Json::object()));
    EXPECT_FALSE(mapsEqual(Json::object(), Json{{"b", 2}}));
}

TEST(ReadingRoomSetupRules, TypedNumbersAreReadStrictly) {
    for (const char* text : {"letters", "12.5", "", " ", "3x"}) EXPECT_EQ(wholeNumberOf(text), 0) << text;
    EXPECT_EQ(wholeNumberOf("45"), 45);
    EXPECT_EQ(wholeNumberOf(" 7 "), 7);
    EXPECT_DOUBLE_EQ(rateOf("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(rateOf("letters"), 0.0);
    EXPECT_DOUBLE_EQ(rateOf(""), 0.0);
    // A stored rate reads as money.
    EXPECT_EQ(rateText(Json(15.5)), "15.50");
    EXPECT_EQ(rateText(Json("15.5")), "15.50");
    EXPECT_EQ(rateText(Json(20)), "20.00");
    EXPECT_EQ(rateText(Json()), "");
    EXPECT_EQ(rateText(Json("letters")), "letters");
    EXPECT_EQ(optionalRateOf(""), Json());
    EXPECT_EQ(optionalRateOf("abc"), Json());
    EXPECT_EQ(optionalRateOf("7.25"), Json(7.25));
    // An empty or unreadable count keeps the seats: nothing is sent.
    EXPECT_EQ(seatCountOf(""), std::nullopt);
    EXPECT_EQ(seatCountOf("four"), std::nullopt);
    EXPECT_EQ(seatCountOf("-1"), std::nullopt);
    EXPECT_EQ(seatCountOf("0"), 0);
    EXPECT_EQ(seatCountOf("4"), 4);
}

TEST(ReadingRoomSetupRules, EnableRulesFollowTheEditedValues) {
    const Json on = {{"reservations_enabled", 1}, {"paid_usage_enabled", true}, {"associate_visitor_visit", "1"}};
    SettingsEnabled enabled = settingsEnabled(on, true);
    EXPECT_TRUE(enabled.reservationRules);
    EXPECT_TRUE(enabled.pricingDetails);
    EXPECT_FALSE(enabled.createVisitorVisit);  // only true or the number 1 count as on
    enabled = settingsEnabled(on, false);
    EXPECT_FALSE(enabled.paidUsage);
    EXPECT_FALSE(enabled.pricingDetails);
    enabled = settingsEnabled(Json{{"reservations_enabled", false}, {"paid_usage_enabled", 0}}, true);
    EXPECT_FALSE(enabled.reservationRules);
    EXPECT_TRUE(enabled.paidUsage);
    EXPECT_FALSE(enabled.pricingDetails);
}

TEST(ReadingRoomSetupRules, ClosureRowsNameTheRoomAndReason) {
    const std::vector<Json> rooms = {{{"id", 7}, {"name", "Hall"}}};
    EXPECT_EQ(closureRoomName(Json{{"room_id", "7"}}, rooms), "Hall");
    EXPECT_EQ(closureRoomName(Json{{"room_id", "8"}}, rooms), "");
    EXPECT_EQ(closureSubtitle(Json{{"closed_date", "2026-03-01"}}, "Closed"), "2026-03-01 · Closed");
    EXPECT_EQ(closureSubtitle(Json{{"closed_date", "2026-03-01"}, {"reason", nullptr}}, "Closed"), "2026-03-01 · Closed");
    EXPECT_EQ(closureSubtitle(Json{{"closed_date", "2026-03-01"}, {"reason", ""}}, "Closed"), "2026-03-01 · ");
    EXPECT_EQ(closureSubtitle(Json{{"closed_date", "2026-03-01"}, {"reason", "Audit"}}, "Closed"), "2026-03-01 · Audit");
}

TEST(ReadingRoomSetupRules, TheRoomDialogOpensAndSendsTimesAsHoursAndMinutes) {
    EXPECT_EQ(dialogTime(Json("08:00:00"), "08:00"), "08:00");
    EXPECT_EQ(dialogTime(Json("8:00"), "08:00"), "8:00");
    EXPECT_EQ(dialogTime(Json(), "20:00"), "20:00");
    EXPECT_EQ(sentTime("9:00"), "09:00");
    EXPECT_EQ(sentTime(" 17:30 "), "17:30");
    EXPECT_EQ(sentTime("9"), "9");  // left for the store to refuse

    const RoomDraft fresh = roomDraftOf(Json());
    EXPECT_EQ(fresh.opensAt, "08:00");
    EXPECT_EQ(fresh.closesAt, "20:00");
    EXPECT_EQ(fresh.mode, "seat");
    EXPECT_TRUE(fresh.active && fresh.reservations);
    RoomDraft named = fresh;
    named.name = " Hall ";
    const Json sent = *roomResult(named, true);
    EXPECT_EQ(sent["name"], "Hall");
    EXPECT_EQ(sent["operating_hours"], Json::object());
    EXPECT_EQ(sent["id"], Json());
    EXPECT_EQ(sent["hourly_rate"], Json());
    EXPECT_EQ(sent.size(), 10u);
    EXPECT_EQ(roomResult(fresh, true), std::nullopt);  // a blank name sends nothing

    RoomDraft stored = roomDraftOf(Json{{"id", "r1"}, {"name", "Hall"}, {"opens_at", "9:00"}, {"hourly_rate", 12.5},
                                        {"operating_hours_json", R"({"1":{"closed":false,"opensAt":"9:30","closesAt":"17:00"}})"}});
    EXPECT_EQ(stored.weekly["1"]["opensAt"], "9:30");
    const Json kept = *roomResult(stored, false);
    EXPECT_EQ(kept["opens_at"], "09:00");
    EXPECT_EQ(kept["operating_hours"]["1"]["opensAt"], "09:30");
    EXPECT_EQ(kept["hourly_rate"], Json(12.5));  // without the pricing key the stored rate goes back
    stored.rate = "";
    EXPECT_EQ((*roomResult(stored, true))["hourly_rate"], Json());
    EXPECT_EQ(weeklyHoursOf(Json{{"operating_hours_json", "not json"}}), Json::object());
}

TEST(ReadingRoomSetupRules, WeekdayEditsKeepUntouchedDaysOut) {
    Json weekly = Json::object();
    weekly = weekdayEdit(weekly, 2, false, std::string("10:00"), std::nullopt, "08:00", "20:00");
    EXPECT_EQ(weekly, (Json{{"2", {{"closed", false}, {"opensAt", "10:00"}, {"closesAt", "20:00"}}}}));
    weekly = weekdayEdit(weekly, 0, true, std::nullopt, std::nullopt, "08:00", "19:00");
    EXPECT_EQ(weekly["0"], (Json{{"closed", true}, {"opensAt", "08:00"}, {"closesAt", "19:00"}}));
    weekly = weekdayEdit(weekly, 2, std::nullopt, std::nullopt, std::string("18:00"), "07:00", "21:00");
    EXPECT_EQ(weekly["2"]["opensAt"], "10:00");
    EXPECT_EQ(weekly["2"]["closesAt"], "18:00");
    EXPECT_EQ(weekly.size(), 2u);
}

TEST(ReadingRoomSetupRules, TableAndSeatResults) {
    PositionDraft fresh = tableDraftOf(Json());
    EXPECT_EQ(fresh.seatCount, "0");
    EXPECT_EQ(fresh.mode, "inherit");
    EXPECT_EQ(tableResult(fresh, "r1", true), std::nullopt);
    fresh.identifier = " T1 ";
    fresh.seatCount = "4";
    Json sent = *tableResult(fresh, "r1", true);
    EXPECT_EQ(sent["identifier"], "T1");
    EXPECT_EQ(sent["seat_count"], 4);
    EXPECT_EQ(sent["room_id"], "r1");
    fresh.seatCount = "";
    EXPECT_FALSE(tableResult(fresh, "r1", true)->contains("seat_count"));

    const Json table = {{"id", "t1"}, {"identifier", "T1"}, {"hourly_rate", 4.5}, {"maintenance", "1"},
                        {"seats", Json::array({Json::object(), Json::object(), Json::object()})}};
    PositionDraft edited = tableDraftOf(table);
    EXPECT_EQ(edited.seatCount, "3");
    EXPECT_TRUE(edited.maintenance);
    edited.rate = "";
    EXPECT_EQ((*tableResult(edited, "r1", false))["hourly_rate"], Json(4.5));
    EXPECT_EQ((*tableResult(edited, "r1", true))["hourly_rate"], Json());

    PositionDraft seat = seatDraftOf(Json{{"id", "s1"}, {"identifier", "A"}, {"is_active", 0}});
    EXPECT_FALSE(seat.active);
    const Json seatSent = *seatResult(seat, "t1", true);
    EXPECT_EQ(seatSent, (Json{{"id", "s1"}, {"table_id", "t1"}, {"identifier", "A"}, {"is_active", false},
                              {"maintenance", false}, {"hourly_rate", nullptr}}));
    EXPECT_EQ(roomTableCount(Json{{"tables", Json::array({1, 2, 3})}}), 3);
    EXPECT_EQ(roomTableCount(Json{{"table_count", 5}, {"tables", Json::array()}}), 5);
}

}  // namespace
}  // namespace shelvora::reading_room_setup
