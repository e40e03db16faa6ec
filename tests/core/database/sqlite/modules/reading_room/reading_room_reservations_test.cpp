#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "core/database/sqlite/modules/reading_room/reading_room_store_fixture.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::ReadingRoomStoreTest;
using Json = nlohmann::ordered_json;

const std::vector<std::string> kBookingTables = {"reading_room_reservations", "account_invoices",
                                                 "account_invoice_items", "audit_logs"};

// The clock starts on Thursday 2026-01-01; Monday the 5th is four days ahead.
class ReadingRoomReservationTest : public ReadingRoomStoreTest {
protected:
    ReadingRoomReservationTest() {
        hall = id(saveRoom({{"name", "Main hall"}}));
        desk = id(saveTable({{"room_id", hall}, {"identifier", "T1"}, {"seat_count", 2}, {"hourly_rate", 20}}));
        seatA = seatId(desk, "A");
        addMember("m-1");
    }

    Json booking(const char* start = "2026-01-05T10:00:00.000Z", const char* end = "2026-01-05T11:00:00.000Z") {
        return Json{{"member_id", "m-1"}, {"room_id", hall}, {"table_id", desk}, {"seat_id", seatA},
                    {"starts_at", start}, {"ends_at", end}};
    }
    Json book(const Json& values) { return readingRooms().createReadingRoomReservationData(kTenant, kLibrary, values); }
    Json list(ReservationRowsQuery query = {}) {
        return readingRooms().getReadingRoomReservationRows(kTenant, kLibrary, query);
    }
    void setSettings(const Json& values) { readingRooms().saveReadingRoomSettingsData(kTenant, kLibrary, values); }

    std::string hall;
    std::string desk;
    std::string seatA;
};

}  // namespace

TEST_F(ReadingRoomReservationTest, BookingChecksRunInOrderAndRefuseWithoutWriting) {
    addMember("m-blocked", "blocked");
    addMember("m-expired", "active", "2025-12-31");
    addMember("m-no-plan", "active", "", "plan-2");
    exec("INSERT INTO membership_rule_groups (id, membership_plan_id, group_key) VALUES ('g2', 'plan-2', 'access')");
    exec("INSERT INTO membership_rules (id, membership_rule_group_id, rule_key, value_json, enabled) "
         "VALUES ('r2', 'g2', 'reading_room_access', '{\"value\": \"off\"}', 1)");
    const auto with = [&](Json changes) {
        Json values = booking();
        for (const auto& [key, value] : changes.items()) values[key] = value;
        return values;
    };
    const struct {
        Json values;
        const char* message;
    } cases[] = {
        {with({{"member_id", "m-blocked"}}), "An active member is required."},
        {with({{"member_id", "nobody"}}), "An active member is required."},
        {with({{"member_id", "m-expired"}}), "The membership has expired."},
        {with({{"member_id", "m-no-plan"}}), "The Membership Plan does not include Reading Room access."},
        {with({{"table_id", "no-table"}}), "This Reading Room position is unavailable."},
        {with({{"ends_at", "2026-01-05T10:30:00.000Z"}}), "Choose a duration allowed by the Reading Room policy."},
        {with({{"ends_at", "2026-01-05T09:00:00.000Z"}}), "Choose a duration allowed by the Reading Room policy."},
        {with({{"ends_at", "2026-01-05T15:00:00.000Z"}}), "Choose a duration allowed by the Reading Room policy."},
        {with({{"ends_at", "2026-01-05T11:30:00.000Z"}}),
         "Choose a duration that matches the configured reservation slots."},
        {with({{"starts_at", "2026-01-09T10:00:00.000Z"}, {"ends_at", "2026-01-09T11:00:00.000Z"}}),
         "This date is outside the advance booking period."},
        {with({{"starts_at", "2026-01-04T10:00:00.000Z"}, {"ends_at", "2026-01-04T11:00:00.000Z"}}),
         "The Reading Room is closed on this day."},
        {with({{"starts_at", "2026-01-05T19:30:00.000Z"}, {"ends_at", "2026-01-05T20:30:00.000Z"}}),
         "Choose a time within the Reading Room operating hours."},
        {with({{"seat_id", "no-seat"}}), "Choose an available seat."},
        {with({{"seat_id", nullptr}}), "Choose an available seat."},
        {with({{"hourly_rate", "-1"}}), "(saved)"},  // paid use is off: no rate is read
    };
    for (const auto& c : cases) {
        const auto before = snapshot(kBookingTables);
        EXPECT_EQ(refusal([&] { book(c.values); }), c.message) << c.values.dump();
        if (std::string(c.message) != "(saved)") EXPECT_EQ(snapshot(kBookingTables), before) << c.message;
    }
    EXPECT_THROW(book(with({{"starts_at", "monday"}})), std::invalid_argument);

    // Seven days ahead passes; a start one second ago does not, even today.
    EXPECT_EQ(book(with({{"starts_at", "2026-01-08T12:00:00.000Z"}, {"ends_at", "2026-01-08T16:00:00.000Z"}}))["status"],
              "confirmed");
    setClock("2026-01-05T10:00:01");
    EXPECT_EQ(refusal([&] { book(booking()); }), "Choose a future reservation time.");
    setSettings({{"same_day_booking", false}});
    EXPECT_EQ(refusal([&] { book(booking("2026-01-05T14:00:00.000Z", "2026-01-05T15:00:00.000Z")); }),
              "Same-day reservations are not allowed.");
    EXPECT_EQ(refusal([&] { book(booking("2026-01-06T14:00:00.000Z", "2026-01-06T15:00:00.000Z")); }), "(saved)");
}

// A refused booking carries its code beside the English sentence, so a Bengali or Arabic desk reads
// the reason in its own language.
TEST_F(ReadingRoomReservationTest, ARefusedBookingCarriesItsCodeAndReadsInBengaliAndArabic) {
    addMember("m-expired", "active", "2025-12-31");
    Json expired = booking();
    expired["member_id"] = "m-expired";
    Json closedDay = booking("2026-01-04T10:00:00.000Z", "2026-01-04T11:00:00.000Z");
    Json noSeat = booking();
    noSeat["seat_id"] = "no-seat";
    const struct {
        Json values;
        const char* code;
    } cases[] = {
        {expired, "reading_room_membership_expired"},
        {closedDay, "reading_room_closed_on_day"},
        {noSeat, "reading_room_seat_required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        try {
            book(c.values);
            ADD_FAILURE() << "booked";
        } catch (const StateError& error) {
            EXPECT_EQ(error.refusalCode(), c.code);
            for (AppLanguage language : {AppLanguage::Bengali, AppLanguage::Arabic}) {
                const std::string shown =
                    localizedRefusalText(language, error.refusalCode(), error.refusalValues(), error.what());
                EXPECT_NE(shown, error.what());
                const bool latin = std::any_of(shown.begin(), shown.end(),
                                               [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); });
                EXPECT_FALSE(latin) << shown;
            }
        }
    }
}

TEST_F(ReadingRoomReservationTest, APositionAndAMemberAreBookedOnceAtATime) {
    const Json first = book(booking());
    EXPECT_EQ(first["seat_id"], seatA);
    EXPECT_EQ(first["payment_status"], "not_required");
    EXPECT_EQ(first["room_name"], "Main hall");
    addMember("m-2");
    Json other = booking();
    other["member_id"] = "m-2";
    EXPECT_EQ(refusal([&] { book(other); }), "This table or seat was just reserved. Choose another position.");
    other["seat_id"] = seatId(desk, "B");
    EXPECT_EQ(refusal([&] { book(other); }), "(saved)");
    EXPECT_EQ(refusal([&] { book(booking("2026-01-05T10:00:00.000Z", "2026-01-05T12:00:00.000Z")); }),
              "The member already has a Reading Room reservation during this time.");
    EXPECT_EQ(book(booking("2026-01-05T11:00:00.000Z", "2026-01-05T12:00:00.000Z"))["status"], "confirmed")
        << "back to back does not overlap";

    // Three holding reservations that have not ended, in any library, reach the limit.
    exec("INSERT INTO reading_room_reservations (id, tenant_id, library_id, room_id, table_id, member_id, starts_at, "
         "ends_at, status, created_at, updated_at) VALUES ('elsewhere', 'org-1', 'L2', 'r', 't', 'm-1', "
         "'2026-01-06T10:00:00.000Z', '2026-01-06T11:00:00.000Z', 'confirmed', 'x', 'x')");
    EXPECT_EQ(refusal([&] { book(booking("2026-01-07T10:00:00.000Z", "2026-01-07T11:00:00.000Z")); }),
              "The member has reached the active Reading Room reservation limit.");
    exec("UPDATE reading_room_reservations SET status = 'checked_in', ends_at = '2025-12-31T11:00:00.000Z' "
         "WHERE id = 'elsewhere'");
    EXPECT_EQ(refusal([&] { book(booking("2026-01-07T10:00:00.000Z", "2026-01-07T11:00:00.000Z")); }), "(saved)");

    // A whole table drops the seat it was sent.
    const std::string whole = id(saveTable({{"room_id", hall}, {"identifier", "T2"}, {"reservation_mode", "table"}}));
    Json table = booking("2026-01-08T10:00:00.000Z", "2026-01-08T11:00:00.000Z");
    table["member_id"] = "m-2";
    table["table_id"] = whole;
    EXPECT_TRUE(book(table)["seat_id"].is_null());
}

TEST_F(ReadingRoomReservationTest, SixteenDesksBookingOneSeatLeaveOneReservation) {
    for (int i = 0; i < 16; ++i) addMember("d-" + std::to_string(i));
    std::vector<std::thread> desks;
    std::atomic<int> booked{0};
    for (int i = 0; i < 16; ++i) {
        desks.emplace_back([&, i] {
            Json values = booking();
            values["member_id"] = "d-" + std::to_string(i);
            try {
                book(values);
                ++booked;
            } catch (const StateError&) {
            }
        });
    }
    for (auto& desk : desks) desk.join();
    EXPECT_EQ(booked.load(), 1);
    EXPECT_EQ(count("reading_room_reservations"), 1);
}

TEST_F(ReadingRoomReservationTest, APricedBookingRaisesItsInvoiceInTheSameTransaction) {
    setSettings({{"paid_usage_enabled", true}});
    saveTable({{"id", desk}, {"room_id", hall}, {"identifier", "T1"}, {"hourly_rate", "37.5"}});
    const Json priced = book(booking("2026-01-05T10:00:00.000Z", "2026-01-05T12:00:00.000Z"));
    EXPECT_EQ(priced["status"], "confirmed");
    EXPECT_EQ(priced["payment_status"], "pending");
    EXPECT_EQ(priced["total_amount"], 75.0);
    ASSERT_TRUE(priced["invoice_id"].is_string());
    const auto invoice = row("SELECT total_minor, source_type, source_id, member_id FROM account_invoices WHERE id = ?",
                             {priced["invoice_id"].get<std::string>()});
    EXPECT_EQ(invoice->at("total_minor"), 7500);
    EXPECT_EQ(invoice->at("source_id"), priced["id"]);
    EXPECT_EQ(row("SELECT unit_amount_minor FROM account_invoice_items WHERE invoice_id = ?",
                  {priced["invoice_id"].get<std::string>()})
                  ->at("unit_amount_minor"),
              7500);

    setSettings({{"paid_usage_enabled", true}, {"payment_required_before_confirmation", true}});
    Json typed = booking("2026-01-06T10:00:00.000Z", "2026-01-06T11:00:00.000Z");
    typed["hourly_rate"] = 10;
    const Json pending = book(typed);
    EXPECT_EQ(pending["status"], "pending");
    EXPECT_EQ(pending["hourly_rate"], 10.0) << "the typed rate wins over the table's";

    // A failure anywhere inside leaves neither the reservation nor its invoice.
    const int failures = expectAllOrNothing(
        kBookingTables, [&] { book(booking("2026-01-07T10:00:00.000Z", "2026-01-07T11:00:00.000Z")); });
    EXPECT_GT(failures, 3);
}

TEST_F(ReadingRoomReservationTest, AnInvoiceIsDatedOnTheOrganizationsDayOfTheBooking) {
    setSettings({{"paid_usage_enabled", true}});
    saveRoom({{"id", hall}, {"name", "Main hall"}, {"opens_at", "00:00"}, {"closes_at", "23:59"}});
    struct Case {
        const char* zone;
        const char* start;
        const char* end;
        const char* day;
    };
    const Case cases[] = {
        {"America/New_York", "2026-01-06T01:00:00.000Z", "2026-01-06T02:00:00.000Z", "2026-01-05"},  // 20:00 local
        {"Asia/Dhaka", "2026-01-05T18:10:00.000Z", "2026-01-05T19:10:00.000Z", "2026-01-06"},        // 00:10 local
        {"Asia/Dhaka", "2026-01-05T23:30:00.000Z", "2026-01-06T00:30:00.000Z", "2026-01-06"},        // 05:30 local
        {"UTC", "2026-01-06T00:00:00.000Z", "2026-01-06T01:00:00.000Z", "2026-01-06"},
    };
    for (const Case& c : cases) {
        setZone(c.zone);
        const Json saved = book(booking(c.start, c.end));
        ASSERT_TRUE(saved["invoice_id"].is_string()) << c.zone << " " << c.start;
        const auto invoice = row("SELECT invoice_date, due_date FROM account_invoices WHERE id = ?",
                                 {saved["invoice_id"].get<std::string>()});
        EXPECT_EQ(invoice->at("invoice_date"), c.day) << c.zone << " " << c.start;
        EXPECT_EQ(invoice->at("due_date"), c.day) << c.zone << " " << c.start;
        readingRooms().cancelReadingRoomReservationData(kTenant, kLibrary, saved["id"].get<std::string>(), "test");
    }
}

TEST_F(ReadingRoomReservationTest, OverdueBookingsBecomeNoShowsAtTheFirstReadAfterTheGrace) {
    setSettings({{"paid_usage_enabled", true}});
    const Json unpaid = book(booking());
    const Json partlyPaid = book(booking("2026-01-05T11:00:00.000Z", "2026-01-05T12:00:00.000Z"));
    exec("UPDATE account_invoices SET paid_minor = 100 WHERE id = ?", {partlyPaid["invoice_id"].get<std::string>()});
    setClock("2026-01-05T10:15:00");
    EXPECT_EQ(list()["items"][1]["status"], "confirmed") << "10:15:00.000 is still within the grace";
    clock().advance(std::chrono::milliseconds(1));
    const Json items = list()["items"];
    EXPECT_EQ(items[1]["status"], "no_show");
    EXPECT_EQ(items[1]["payment_status"], "cancelled");
    EXPECT_EQ(row("SELECT status FROM account_invoices WHERE id = ?", {unpaid["invoice_id"].get<std::string>()})
                  ->at("status"),
              "cancelled");
    EXPECT_EQ(items[0]["status"], "confirmed");
    setClock("2026-01-05T11:16:00");
    list();
    EXPECT_EQ(row("SELECT status FROM account_invoices WHERE id = ?", {partlyPaid["invoice_id"].get<std::string>()})
                  ->at("status"),
              "unpaid")
        << "something was paid on it";
    EXPECT_EQ(auditRows("reading_room_reservation").back()["event"], "NO_SHOW");
}

TEST_F(ReadingRoomReservationTest, CancellingAndPaging) {
    const Json booked = book(booking());
    const Json cancelled = readingRooms().cancelReadingRoomReservationData(kTenant, kLibrary, id(booked), " Ill ");
    EXPECT_EQ(cancelled["status"], "cancelled");
    EXPECT_EQ(cancelled["cancellation_reason"], "Ill");
    EXPECT_EQ(refusal([&] { readingRooms().cancelReadingRoomReservationData(kTenant, kLibrary, id(booked), ""); }),
              "This reservation can no longer be cancelled.");
    exec("UPDATE reading_room_reservations SET status = 'checked_in'");
    EXPECT_EQ(refusal([&] { readingRooms().cancelReadingRoomReservationData(kTenant, kLibrary, id(booked), ""); }),
              "This reservation can no longer be cancelled.");

    EXPECT_EQ(list({.limit = 25, .offset = 50})["pagination"],
              Json({{"page", 3}, {"perPage", 25}, {"total", 1}, {"lastPage", 1}}));
    EXPECT_EQ(list({.memberSearch = "%"})["pagination"]["total"], 0) << "the search text is taken literally";
    EXPECT_EQ(list({.memberSearch = "CARD-m"})["pagination"]["total"], 1);
    EXPECT_EQ(list({.period = "someday"})["pagination"]["total"], 1);
    setClock("2026-01-05T08:00:00");
    EXPECT_EQ(list({.period = "today"})["pagination"]["total"], 1);
    EXPECT_EQ(list({.period = "tomorrow"})["pagination"]["total"], 0);
    EXPECT_EQ(list({.status = "confirmed"})["pagination"], Json({{"page", 1}, {"perPage", 25}, {"total", 0},
                                                                 {"lastPage", 0}}));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
