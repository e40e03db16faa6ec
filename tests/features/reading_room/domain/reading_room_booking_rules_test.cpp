#include "features/reading_room/domain/reading_room_booking_rules.h"

#include <gtest/gtest.h>

namespace shelvora::reading_room_desk {
namespace {

TEST(ReadingRoomBookingRules, PagesAndRowActions) {
    EXPECT_EQ(reservationPageCount(0, 25), 1);
    EXPECT_EQ(reservationPageCount(25, 25), 1);
    EXPECT_EQ(reservationPageCount(26, 25), 2);
    EXPECT_EQ(reservationPageCount(5'000'000'000LL, 1), 999999);

    struct Case {
        const char* status;
        const char* payment;
        bool checkIn, checkInEnabled, cancel;
    };
    for (const Case& c : {Case{"pending", "pending", true, false, true}, Case{"confirmed", "not_required", true, true, true},
                          Case{"confirmed", "paid", true, true, true}, Case{"checked_in", "paid", false, false, false},
                          Case{"completed", "", false, false, false}, Case{"cancelled", "", false, false, false},
                          Case{"expired", "", false, false, false}, Case{"no_show", "", false, false, false},
                          Case{"odd", "", false, false, false}}) {
        const auto actions = reservationRowActions(Json{{"status", c.status}, {"payment_status", c.payment}});
        EXPECT_EQ(actions.checkIn, c.checkIn) << c.status;
        EXPECT_EQ(actions.checkInEnabled, c.checkInEnabled) << c.status;
        EXPECT_EQ(actions.cancel, c.cancel) << c.status;
    }
}

TEST(ReadingRoomBookingRules, HistoryKeepsOnlyTimesGiven) {
    const auto history = reservationHistory(
        Json{{"created_at", "2026-12-01T10:00:00Z"}, {"checked_in_at", "  "}, {"checked_out_at", nullptr}, {"cancelled_at", "x"}});
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].label, HistoryLabel::Reserved);
    EXPECT_EQ(history[1].label, HistoryLabel::Cancelled);
}

TEST(ReadingRoomBookingRules, DurationsAndBookingDaysFromSettings) {
    EXPECT_EQ(durationChoices(Json::object()), (std::vector<int>{60, 120, 180, 240}));
    EXPECT_EQ(initialDuration(Json::object()), 60);
    EXPECT_EQ(advanceBookingDays(Json::object()), 7);
    EXPECT_EQ(durationChoices(Json{{"minimum_minutes", 30}, {"maximum_minutes", 100}, {"slot_minutes", 30}}),
              (std::vector<int>{30, 60, 90}));
    // Text holding a whole number counts; anything else falls back.
    EXPECT_EQ(durationChoices(Json{{"minimum_minutes", "30"}, {"maximum_minutes", "x"}, {"slot_minutes", 90.7}}),
              (std::vector<int>{30, 120, 210}));
    EXPECT_EQ(durationChoices(Json{{"minimum_minutes", 60}, {"maximum_minutes", 120}, {"slot_minutes", 5}}).size(), 5u);  // step 15
    EXPECT_EQ(durationChoices(Json{{"minimum_minutes", 60}, {"maximum_minutes", 3000}, {"slot_minutes", 2000}}),
              (std::vector<int>{60, 1500, 2940}));  // step 1440
    EXPECT_TRUE(durationChoices(Json{{"minimum_minutes", 300}, {"maximum_minutes", 240}}).empty());
    EXPECT_EQ(advanceBookingDays(Json{{"advance_booking_days", 0}}), 0);
    EXPECT_EQ(advanceBookingDays(Json{{"advance_booking_days", 900}}), 365);
    EXPECT_EQ(advanceBookingDays(Json{{"advance_booking_days", -3}}), 0);
}

TEST(ReadingRoomBookingRules, ASearchSelectsTheOneExactMatchElseTheOnlyEntry) {
    const std::vector<Json> members{{{"id", "m-1"}, {"visibleMemberId", "LIB-7"}},
                                    {{"id", "m-2"}, {"member_visible_id", "LIB-70"}},
                                    {{"memberId", "m-3"}, {"library_card_number", "lib-9"}}};
    EXPECT_EQ(autoSelectedMember(members, "lib-7"), 0u);  // shown id in another letter case
    EXPECT_EQ(autoSelectedMember(members, "m-3"), 2u);    // the member id exactly
    EXPECT_FALSE(autoSelectedMember(members, "M-3"));     // the member id only exactly
    EXPECT_FALSE(autoSelectedMember(members, "LIB"));
    const std::vector<Json> twins{{{"id", "a"}, {"visibleMemberId", "X1"}}, {{"id", "b"}, {"visibleMemberId", "x1"}}};
    EXPECT_FALSE(autoSelectedMember(twins, "X1"));
    EXPECT_EQ(autoSelectedMember({Json{{"id", "solo"}}}, "anything"), 0u);
}

TEST(ReadingRoomBookingRules, AvailabilityKeepsFreeSlotsAndTellsWhyNone) {
    const Json answer{{"slots", Json::array({Json{{"available", 0}}, 5, Json{{"available", "2"}, {"startsAt", "a"}}})},
                      {"closed", false}};
    const auto slots = bookableSlots(answer);
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0]["startsAt"], "a");
    EXPECT_FALSE(availabilityProblem(answer, slots));
    const Json closed{{"slots", Json::array({Json{{"available", 3}}})}, {"closed", true}, {"reason", "Holiday"}};
    const auto problem = availabilityProblem(closed, bookableSlots(closed));
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->closed);
    EXPECT_EQ(problem->reason, "Holiday");
    const auto none = availabilityProblem(Json::object(), {});
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->closed);
}

TEST(ReadingRoomBookingRules, PositionsGroupByTableWithTheWholeTableApart) {
    const Json slot{{"positions", Json::array({
                                      Json{{"tableId", "t2"}, {"table", "T2"}, {"seatId", "s1"}, {"seat", "A"}, {"totalAmount", 0.5}},
                                      Json{{"tableId", "t1"}, {"table", "T1"}, {"reservationMode", "table"}},
                                      Json{{"table_id", "t2"}, {"seat_id", "s2"}, {"seat", "B"}, {"totalAmount", "75.50"},
                                           {"currency", "INR"}},
                                      Json{{"tableId", ""}, {"seatId", "lost"}},
                                      Json{{"tableId", "t1"}, {"reservationMode", "seat"}, {"seat", "C"}},
                                  })}};
    const auto groups = tableGroups(slot);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].tableId, "t2");
    EXPECT_FALSE(groups[0].wholeTable);
    ASSERT_EQ(groups[0].seats.size(), 2u);
    EXPECT_FALSE(seatPrice(groups[0].seats[0]));  // below 1
    EXPECT_EQ(seatPrice(groups[0].seats[1]).value_or(""), "INR 75.50");
    EXPECT_EQ(seatPrice(Json{{"totalAmount", 113.25}, {"currency", "BDT"}}).value_or(""), "BDT 113.25");
    EXPECT_EQ(seatPrice(Json{{"totalAmount", 10}, {"currency", "BDT"}}).value_or(""), "BDT 10.00");
    EXPECT_FALSE(seatPrice(Json{{"totalAmount", "ten"}}));
    EXPECT_FALSE(seatPrice(Json{{"currency", "BDT"}}));
    EXPECT_EQ(groups[1].tableId, "t1");
    ASSERT_TRUE(groups[1].wholeTable);
    EXPECT_EQ(groups[1].seats.size(), 1u);

    const Json payload = reservationPayload(Json{{"id", "m-9"}, {"memberId", "M9"}}, "r1", groups[1].wholeTable.value(),
                                            Json{{"startsAt", "2026-12-20T09:00:00Z"}, {"endsAt", "2026-12-20T10:00:00Z"}});
    EXPECT_EQ(payload, (Json{{"member_id", "M9"}, {"room_id", "r1"}, {"table_id", "t1"}, {"seat_id", nullptr},
                             {"starts_at", "2026-12-20T09:00:00Z"}, {"ends_at", "2026-12-20T10:00:00Z"}}));
}

// The contextual button of the check-in tab.
class CheckInDecisionTest : public ::testing::Test {
protected:
    static Json session(const char* id, const char* member, const char* name) {
        return {{"id", id}, {"member_id", member}, {"member_name", name}, {"member_visible_id", std::string("V-") + member}};
    }
    static Json arrival(const char* id, const char* member, const char* name, const char* payment = "paid",
                        const char* status = "confirmed") {
        return {{"id", id},          {"member_id", member}, {"member_name", name}, {"status", status},
                {"payment_status", payment}};
    }
    std::vector<Json> sessions{session("s1", "m1", "Amina Rahman"), session("s2", "m2", "Amir Khan")};
    std::vector<Json> reservations{arrival("r1", "m3", "Amit Roy"), arrival("r2", "m4", "Bela Sen", "pending")};
};

TEST_F(CheckInDecisionTest, WithoutAChosenMemberTheSearchDecides) {
    struct Case {
        const char* search;
        CheckInActionKind kind;
        const char* id;
        bool checkOutMode, checkInReady;
    };
    for (const Case& c : {Case{"", CheckInActionKind::None, "", false, false},
                          Case{"amina", CheckInActionKind::CheckOut, "s1", true, false},
                          Case{"V-m2", CheckInActionKind::CheckOut, "s2", true, false},
                          // two sessions and one arrival: the arrival is checked in
                          Case{"ami", CheckInActionKind::CheckIn, "r1", false, false},
                          Case{"amit", CheckInActionKind::CheckIn, "r1", false, true},
                          // an arrival whose payment is pending is no match
                          Case{"bela", CheckInActionKind::None, "", false, false}}) {
        const auto d = decideCheckIn({}, std::nullopt, c.search, reservations, sessions);
        EXPECT_EQ(d.kind, c.kind) << c.search;
        EXPECT_EQ(d.id, c.id) << c.search;
        EXPECT_EQ(d.checkOutMode, c.checkOutMode) << c.search;
        EXPECT_EQ(d.checkInReady, c.checkInReady) << c.search;
        EXPECT_FALSE(d.walkInPossible) << c.search;
    }
}

TEST_F(CheckInDecisionTest, AChosenMemberDecidesWhateverTheSearchMatches) {
    const Json open{{"id", "s9"}, {"attendance_source", "reading_room"}};
    auto d = decideCheckIn({Json{{"id", "m7"}, {"active_session", open}}}, "m7", "amina", reservations, sessions);
    EXPECT_EQ(d.kind, CheckInActionKind::CheckOut);
    EXPECT_EQ(d.id, "s9");

    // Due now with the payment pending: not checked in; with nothing else it is no action.
    d = decideCheckIn({Json{{"id", "m4"}, {"current_reservation", {{"id", "r2"}, {"payment_status", "pending"}}}}}, "m4", "",
                      reservations, sessions);
    EXPECT_EQ(d.kind, CheckInActionKind::None);
    EXPECT_FALSE(d.checkInReady);
    EXPECT_FALSE(d.paidUseWarning);

    d = decideCheckIn({Json{{"id", "m4"}, {"current_reservation", {{"id", "r5"}, {"payment_status", "paid"}}}}}, "m4", "",
                      reservations, sessions);
    EXPECT_EQ(d.kind, CheckInActionKind::CheckIn);
    EXPECT_EQ(d.id, "r5");
    EXPECT_TRUE(d.checkInReady);

    // Neither session nor reservation: a walk-in, or the paid-use warning when none is allowed.
    for (const Json& member : {Json{{"memberId", "m8"}},
                               Json{{"id", "m8"}, {"active_session", Json::object()}, {"current_reservation", Json::object()}}}) {
        d = decideCheckIn({member}, "m8", "", reservations, sessions);
        EXPECT_EQ(d.kind, CheckInActionKind::WalkIn) << member.dump();
        EXPECT_TRUE(d.walkInPossible);
        EXPECT_FALSE(d.paidUseWarning);
    }
    for (const Json& refused : {Json(false), Json(0)}) {
        d = decideCheckIn({Json{{"id", "m8"}, {"walk_in_allowed", refused}}}, "m8", "", reservations, sessions);
        EXPECT_EQ(d.kind, CheckInActionKind::None);
        EXPECT_TRUE(d.paidUseWarning);
    }
    // The chosen member's own session in the list is checked out.
    d = decideCheckIn({Json{{"id", "m2"}}}, "m2", "", reservations, sessions);
    EXPECT_EQ(d.kind, CheckInActionKind::CheckOut);
    EXPECT_EQ(d.id, "s2");
}

TEST_F(CheckInDecisionTest, AVisitorDeskVisitIsNoReadingRoomSession) {
    const Json visit{{"id", "visit-1"}, {"attendance_source", "visitor"}};
    const auto d = decideCheckIn({Json{{"id", "m8"}, {"active_session", visit}}}, "m8", "", reservations, sessions);
    EXPECT_FALSE(d.checkOutMode);
    EXPECT_EQ(d.kind, CheckInActionKind::WalkIn);
    EXPECT_FALSE(activeReadingRoomSession(Json{{"active_session", {{"id", "s"}}}}));
    EXPECT_TRUE(activeReadingRoomSession(Json{{"active_session", {{"id", "s"}, {"attendance_source", "reading_room"}}}}));
}

TEST(ReadingRoomBookingRules, WalkInListsOnlyFreePositionsByTheirKeys) {
    const Json dashboard{{"positions", Json::array({Json{{"status", "available"}, {"tableId", "t1"}, {"seatId", "s1"}},
                                                    Json{{"status", "occupied"}, {"tableId", "t1"}, {"seatId", "s2"}},
                                                    Json{{"status", "available"}, {"tableId", "t2"}, {"seatId", nullptr}}, 4})}};
    const auto free = walkInPositions(dashboard);
    ASSERT_EQ(free.size(), 2u);
    EXPECT_EQ(walkInPositionKey(free[0]), "s1");
    EXPECT_EQ(walkInPositionKey(free[1]), "table-t2");
    EXPECT_TRUE(walkInPositions(Json::object()).empty());
}

TEST(ReadingRoomBookingRules, TheDeskDayIsTheOrganizationsDay) {
    using namespace std::chrono;
    const auto lateUtc = sys_days{year{2026} / 12 / 31} + hours{23} + minutes{30};
    EXPECT_EQ(dayText(organizationDay("Asia/Dhaka", lateUtc)), "2027-01-01");
    EXPECT_EQ(dayText(organizationDay("America/New_York", lateUtc)), "2026-12-31");
    EXPECT_EQ(dayText(organizationDay("Not/AZone", lateUtc)), "2026-12-31");
}

}  // namespace
}  // namespace shelvora::reading_room_desk
