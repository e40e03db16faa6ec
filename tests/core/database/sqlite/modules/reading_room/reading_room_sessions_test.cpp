#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/reading_room/reading_room_store_fixture.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::ReadingRoomStoreTest;
using Json = nlohmann::ordered_json;

// Monday 2026-01-05 at 10:30 UTC, the room open 08:00-20:00.
class ReadingRoomSessionTest : public ReadingRoomStoreTest {
protected:
    ReadingRoomSessionTest() {
        hall = id(saveRoom({{"name", "Main hall"}}));
        desk = id(saveTable({{"room_id", hall}, {"identifier", "T1"}, {"seat_count", 2}}));
        seatA = seatId(desk, "A");
        seatB = seatId(desk, "B");
        for (const char* member : {"m-1", "m-2"}) addMember(member);
        addMember("m-away", "active", "", "plan-1", "L2");
        setClock("2026-01-05T10:30:00");
    }
    std::string reservation(const std::string& member, const std::string& seat, const char* status = "confirmed",
                            const char* payment = "not_required", double total = 0) {
        const std::string resId = "res-" + member + "-" + status;
        exec("INSERT INTO reading_room_reservations (id, tenant_id, library_id, room_id, table_id, seat_id, member_id, "
             "starts_at, ends_at, status, payment_status, total_amount, created_at, updated_at) VALUES (?, ?, ?, ?, ?, "
             "?, ?, '2026-01-05T10:00:00.000Z', '2026-01-05T12:00:00.000Z', ?, ?, ?, 'x', 'x')",
             {resId, kTenant, kLibrary, hall, desk, seat, member, status, payment, total});
        return resId;
    }
    Json walkIn(const std::string& member, const std::string& seat) {
        return readingRooms().checkInReadingRoomMemberData(
            kTenant, kLibrary,
            {{"member_id", member}, {"room_id", hall}, {"table_id", desk}, {"seat_id", seat},
             {"ensure_visitor_visit", true}});
    }
    Json checkIn(const std::string& reservationId) {
        return readingRooms().checkInReadingRoomData(kTenant, kLibrary, reservationId, true);
    }
    Json checkOut(const Json& session) {
        return readingRooms().checkOutReadingRoomData(kTenant, kLibrary, session["id"].get<std::string>());
    }

    std::string hall, desk, seatA, seatB;
};

}  // namespace

TEST_F(ReadingRoomSessionTest, AReservationChecksInOnceAndJoinsOrOpensTheVisit) {
    const std::string pending = reservation("m-1", seatA, "pending", "pending", 20);
    EXPECT_EQ(refusal([&] { checkIn(pending); }), "Payment is required before check-in.");
    exec("UPDATE reading_room_reservations SET status = 'confirmed' WHERE id = ?", {pending});
    const Json answer = checkIn(pending);
    EXPECT_EQ(answer["reservation"]["status"], "checked_in");
    const Json session = answer["session"];
    EXPECT_EQ(session["open_position_key"], std::string("org-1:L1:") + seatA);
    const auto visit = row("SELECT purpose, entry_method, id FROM visitor_visits WHERE member_id = 'm-1'");
    ASSERT_TRUE(visit);
    EXPECT_EQ(visit->at("purpose"), "reading_room");
    EXPECT_EQ(visit->at("entry_method"), "system");
    EXPECT_EQ(session["visitor_visit_id"], visit->at("id"));
    EXPECT_EQ(row("SELECT COUNT(*) AS n FROM visitor_visit_audits WHERE visit_id = ? AND action = 'entry'",
                  {visit->at("id").get<std::string>()})
                  ->at("n"),
              1)
        << "the register's own opener wrote its entry row";
    EXPECT_EQ(refusal([&] { checkIn(pending); }), "This reservation cannot be checked in.");

    // The second member's reservation is for the seat the first one occupies.
    const std::string clash = reservation("m-2", seatA);
    EXPECT_EQ(refusal([&] { checkIn(clash); }), "The member or position is already checked in.");
    const Json closed = checkOut(session);
    EXPECT_EQ(closed["status"], "completed");
    EXPECT_TRUE(closed["open_member_key"].is_null());
    EXPECT_EQ(row("SELECT status FROM reading_room_reservations WHERE id = ?", {pending})->at("status"), "completed");
    EXPECT_TRUE(row("SELECT exited_at FROM visitor_visits WHERE member_id = 'm-1'")->at("exited_at").is_null())
        << "check-out leaves the member inside";
    EXPECT_EQ(checkIn(clash)["session"]["member_id"], "m-2");
    EXPECT_EQ(refusal([&] { checkOut(closed); }), "This Reading Room session is not active.");

    // A member already inside keeps the one visit.
    const Json again = walkIn("m-1", seatB);
    EXPECT_EQ(again["visitor_visit_id"], visit->at("id"));
    EXPECT_EQ(row("SELECT COUNT(*) AS n FROM visitor_visits WHERE member_id = 'm-1'")->at("n"), 1);
}

TEST_F(ReadingRoomSessionTest, APendingBookingWhoseInvoiceIsPaidChecksIn) {
    const std::string pending = reservation("m-1", seatA, "pending", "pending", 20);
    exec("INSERT INTO account_invoices (id, tenant_id, library_id, invoice_number, party_name, invoice_date, "
         "currency_code, subtotal_minor, total_minor, paid_minor, balance_minor, status, description, created_by, "
         "updated_by, created_at, updated_at) VALUES ('inv-1', 'org-1', 'L1', 'INV-1', 'Reader', '2026-01-05', 'INR', "
         "2000, 2000, 2000, 0, 'paid', 'Reading Room reservation', 'a', 'a', 'x', 'x')");
    exec("UPDATE reading_room_reservations SET invoice_id = 'inv-1' WHERE id = ?", {pending});
    EXPECT_EQ(checkIn(pending)["session"]["payment_status"], "paid");
}

TEST_F(ReadingRoomSessionTest, WalkInsAreRefusedWhereABookingOrAnotherMemberHoldsTheSeat) {
    reservation("m-2", seatB);
    const struct {
        std::function<void()> walk;
        const char* message;
    } cases[] = {
        {[&] { walkIn("m-2", seatA); }, "Use the member current reservation for check-in."},
        {[&] { walkIn("m-1", seatB); }, "The member or position is already checked in or reserved."},
        {[&] { walkIn("m-away", seatA); }, "An active member in this library is required."},
        {[&] { walkIn("m-1", ""); }, "Choose an available seat."},
    };
    for (const auto& c : cases) {
        const auto before = snapshot({"reading_room_sessions", "visitor_visits"});
        EXPECT_EQ(refusal(c.walk), c.message);
        EXPECT_EQ(snapshot({"reading_room_sessions", "visitor_visits"}), before) << c.message;
    }
    readingRooms().saveReadingRoomSettingsData(kTenant, kLibrary, {{"paid_usage_enabled", true}});
    EXPECT_EQ(refusal([&] { walkIn("m-1", seatA); }),
              "Create a reservation before check-in when paid Reading Room usage is enabled.");
    readingRooms().saveReadingRoomSettingsData(kTenant, kLibrary, {{"paid_usage_enabled", false}});
    setClock("2026-01-05T20:00:00");
    EXPECT_EQ(refusal([&] { walkIn("m-1", seatA); }), "Choose a time within the Reading Room operating hours.");
}

TEST_F(ReadingRoomSessionTest, AnAttachedItemBlocksTheCheckOut) {
    const Json session = walkIn("m-1", seatA);
    exec("INSERT INTO reading_room_in_house_loans (id, tenant_id, library_id, session_id, member_id, copy_id, "
         "accession_number, assigned_at) VALUES ('loan-1', 'org-1', 'L1', ?, 'm-1', 'c-1', 'ACC-77', 'x')",
         {session["id"].get<std::string>()});
    EXPECT_EQ(refusal([&] { checkOut(session); }),
              "Active item attached! Please return/clear book ACC-77 before checking out the member.");
    try {
        checkOut(session);
    } catch (const StateError& error) {
        // The accession number travels as the sentence's value, so the Arabic desk names the book too.
        EXPECT_EQ(error.refusalCode(), "reading_room_item_still_attached");
        EXPECT_EQ(error.refusalValues(), (RefusalValues{{"accession", "ACC-77"}}));
        EXPECT_NE(localizedRefusalText(AppLanguage::Arabic, error.refusalCode(), error.refusalValues(), error.what())
                      .find("ACC-77"),
                  std::string::npos);
    }
    EXPECT_EQ(readingRooms().getActiveReadingRoomSessionRows(kTenant, kLibrary).size(), 1u);
    exec("UPDATE reading_room_in_house_loans SET returned_at = 'y'");
    checkOut(session);
    EXPECT_TRUE(readingRooms().getActiveReadingRoomSessionRows(kTenant, kLibrary).empty());
    EXPECT_EQ(auditRows("reading_room_session").back()["event"], "CHECK_OUT");
}

TEST_F(ReadingRoomSessionTest, EveryReadingRoomWriteLeavesOneAuditRow) {
    addMember("m-3");
    const std::string booked = reservation("m-1", seatA);
    const std::string cancelled = reservation("m-2", seatB);
    // Past its grace at the next read of the list: the desk turns it into a no-show.
    const std::string missed = reservation("m-3", seatB);
    exec("UPDATE reading_room_reservations SET starts_at = '2026-01-05T09:00:00.000Z', ends_at = "
         "'2026-01-05T10:00:00.000Z' WHERE id = ?",
         {missed});
    // A reference copy for the in-house loan.
    store().withConnection([&](sqlite::Connection& db) { store().collectionItems().schema().ensureTables(db); });
    exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES ('cat-r', 'cat-r', "
         "'Atlas', 'x', 'x')");
    exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, material_type_key, "
         "created_at, updated_at) VALUES ('lc-r', 'lc-r', ?, ?, 'cat-r', 'book', 'x', 'x')",
         {kTenant, kLibrary});
    exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, status, "
         "created_at, updated_at) VALUES ('ref-r', 'ref-r', ?, ?, 'lc-r', 'ACC-R', 'reference', 'x', 'x')",
         {kTenant, kLibrary});
    Json session;
    Json seated;
    Json loan;
    Json closure;
    const struct {
        const char* write;
        const char* type;
        const char* event;
        std::function<void()> run;
    } writes[] = {
        {"settings", "reading_room_settings", "UPDATE",
         [&] { readingRooms().saveReadingRoomSettingsData(kTenant, kLibrary, {{"in_house_allocation_required", false}}); }},
        {"new room", "reading_room", "CREATE", [&] { saveRoom({{"name", "Annex"}}); }},
        {"room", "reading_room", "UPDATE", [&] { saveRoom({{"id", hall}, {"name", "Main hall east"}}); }},
        {"table", "reading_room_table", "CREATE", [&] { saveTable({{"room_id", hall}, {"identifier", "T2"}, {"seat_count", 1}}); }},
        {"seat", "reading_room_seat", "CREATE", [&] { saveSeat({{"table_id", desk}, {"identifier", "C"}}); }},
        {"closure", "reading_room_closure", "CREATE",
         [&] { closure = readingRooms().saveReadingRoomClosureData(kTenant, kLibrary, {{"room_id", hall}, {"closed_date", "2026-02-02"}}); }},
        {"closure removed", "reading_room_closure", "DELETE",
         [&] { readingRooms().deleteReadingRoomClosureData(kTenant, kLibrary, id(closure)); }},
        {"booking", "reading_room_reservation", "CREATE",
         [&] {
             readingRooms().createReadingRoomReservationData(
                 kTenant, kLibrary,
                 {{"member_id", "m-1"}, {"room_id", hall}, {"table_id", desk}, {"seat_id", seatA},
                  {"starts_at", "2026-01-05T15:00:00.000Z"}, {"ends_at", "2026-01-05T16:00:00.000Z"}});
         }},
        {"reservation check-in", "reading_room_session", "CHECK_IN", [&] { session = checkIn(booked)["session"]; }},
        {"check-out", "reading_room_session", "CHECK_OUT", [&] { checkOut(session); }},
        {"cancel", "reading_room_reservation", "CANCEL",
         [&] { readingRooms().cancelReadingRoomReservationData(kTenant, kLibrary, cancelled, "Unwell"); }},
        {"no-show", "reading_room_reservation", "NO_SHOW",
         [&] { readingRooms().getReadingRoomReservationRows(kTenant, kLibrary, {}); }},
        {"walk-in", "reading_room_session", "CHECK_IN", [&] { seated = walkIn("m-2", seatB); }},
        {"in-house loan", "reading_room_in_house_loan", "ASSIGN",
         [&] { loan = readingRooms().assignReadingRoomInHouseLoanData(kTenant, kLibrary, id(seated), "ACC-R"); }},
        {"in-house return", "reading_room_in_house_loan", "RETURN",
         [&] { readingRooms().returnReadingRoomInHouseLoanData(kTenant, kLibrary, id(loan)); }},
    };
    for (const auto& w : writes) {
        const auto before = row("SELECT COUNT(*) AS n FROM audit_logs")->at("n").get<long long>();
        w.run();
        EXPECT_EQ(row("SELECT COUNT(*) AS n FROM audit_logs")->at("n").get<long long>(), before + 1) << w.write;
        const auto last = row("SELECT auditable_type, event FROM audit_logs ORDER BY rowid DESC LIMIT 1");
        EXPECT_EQ(last->at("auditable_type"), w.type) << w.write;
        EXPECT_EQ(last->at("event"), w.event) << w.write;
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
