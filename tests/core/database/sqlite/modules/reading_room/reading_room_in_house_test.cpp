#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/reading_room/reading_room_eligibility.h"
#include "core/database/sqlite/modules/reading_room/reading_room_store_fixture.h"
#include "core/database/sqlite/modules/visitor_module.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::ReadingRoomStoreTest;
using Json = nlohmann::ordered_json;

constexpr const char* kAlreadyLent = "This item is already assigned to an active Reading Room session.";

// Monday 2026-01-05 at 10:30 UTC; the main hall (T1 with seats A and B) is open. Copy "ref-1"
// (accession ACC-1, barcode BAR-1) is reference only.
class ReadingRoomInHouseTest : public ReadingRoomStoreTest {
protected:
    ReadingRoomInHouseTest() {
        store().withConnection([&](sqlite::Connection& db) { store().collectionItems().schema().ensureTables(db); });
        hall = id(saveRoom({{"name", "Main hall"}}));
        desk = id(saveTable({{"room_id", hall}, {"identifier", "T1"}, {"seat_count", 2}}));
        seatA = seatId(desk, "A");
        seatB = seatId(desk, "B");
        for (const char* member : {"m-1", "m-2"}) addMember(member);
        setClock("2026-01-05T10:30:00");
        addCopy("ref-1", "ACC-1", "BAR-1", R"({"lendingRestriction": "Reference Only"})");
    }
    void addCopy(const std::string& copy, const sqlite::Value& accession, const sqlite::Value& barcode,
                 const sqlite::Value& metadata, const std::string& status = "available",
                 const std::string& library = kLibrary) {
        exec("INSERT OR IGNORE INTO catalogs (id, catalog_uuid, primary_title, cover_url, created_at, updated_at) "
             "VALUES (?, ?, ?, 'cover.jpg', 'x', 'x')",
             {"cat-" + copy, "cat-" + copy, "Atlas of " + copy});
        exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
             "material_type_key, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'book', 'x', 'x')",
             {"lc-" + copy, "lc-" + copy, kTenant, library, "cat-" + copy});
        exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, barcode, "
             "status, copy_metadata_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'x', 'x')",
             {copy, "uuid-" + copy, kTenant, library, "lc-" + copy, accession, barcode, status, metadata});
    }
    Json walkIn(const std::string& member, const std::string& seat) {
        return readingRooms().checkInReadingRoomMemberData(
            kTenant, kLibrary,
            {{"member_id", member}, {"room_id", hall}, {"table_id", desk}, {"seat_id", seat},
             {"ensure_visitor_visit", true}});
    }
    std::string openVisit(const std::string& member) {
        const std::string visitId = "visit-" + member;
        exec("INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, member_id, purpose, entry_method, "
             "entered_at, open_member_key, created_at, updated_at) VALUES (?, ?, ?, 'member', ?, 'study', 'manual', "
             "'2026-01-05T09:00:00.000Z', ?, 'x', 'x')",
             {visitId, kTenant, kLibrary, member, std::string("org-1:L1:") + member});
        return visitId;
    }
    Json assign(const std::string& attendance, const std::string& scanned) {
        return readingRooms().assignReadingRoomInHouseLoanData(kTenant, kLibrary, attendance, scanned);
    }
    Json giveBack(const Json& loan) {
        return readingRooms().returnReadingRoomInHouseLoanData(kTenant, kLibrary, loan["id"].get<std::string>());
    }
    void requireSeat(bool required) {
        readingRooms().saveReadingRoomSettingsData(kTenant, kLibrary, {{"in_house_allocation_required", required}});
    }

    std::string hall, desk, seatA, seatB;
};

}  // namespace

TEST(ReadingRoomInHouseEligibility, RestrictionAndStatusSpellings) {
    const struct {
        const char* metadata;
        const char* status;
        bool lendable;
    } cases[] = {
        {R"({"lendingRestriction": "Reference Only"})", "available", true},
        {R"({"lending_restriction": "  reading-room only "})", "available", true},
        {R"({"accessRestriction": "Not - For  Loan"})", "available", true},
        {R"({"access_restriction": "REFERENCE"})", "available", true},
        {"{}", "Non Circulating", true},
        {"{}", "not-for-loan", true},
        {R"({"lendingRestriction": "none"})", "available", false},
        // The first key present decides, even when it is empty.
        {R"({"lendingRestriction": "", "access_restriction": "reference"})", "available", false},
        {"not json at all", "available", false},
        {"not json at all", "reference", true},
        {R"(["reference_only"])", "available", false},
        {R"({"lendingRestriction": "reference_only_copy"})", "available", false},
    };
    for (const auto& c : cases) {
        const Json copy{{"copy_metadata_json", c.metadata}, {"status", c.status}};
        EXPECT_EQ(reading_room::copyLendableInHouse(copy), c.lendable) << c.metadata << " / " << c.status;
    }
}

TEST_F(ReadingRoomInHouseTest, AnItemIsLentOnceToASeatedMemberAndHeldUntilReturned) {
    const Json session = walkIn("m-1", seatA);
    const std::string sessionId = session["id"].get<std::string>();
    EXPECT_EQ(refusal([&] { assign(sessionId, "  "); }), "Scan or enter an accession number.");
    EXPECT_EQ(refusal([&] { assign("no-such-session", "ACC-1"); }), "Choose a member who is currently checked in.");

    const Json loan = assign(sessionId, " BAR-1 ");
    EXPECT_EQ(loan["session_id"], sessionId);
    EXPECT_EQ(loan["member_id"], "m-1");
    EXPECT_EQ(loan["copy_id"], "ref-1");
    EXPECT_EQ(loan["accession_number"], "ACC-1") << "the copy's accession number, whatever was scanned";
    EXPECT_EQ(loan["open_copy_key"], "org-1:L1:ref-1");
    EXPECT_EQ(loan["member_name"], "Reader m-1");
    EXPECT_EQ(loan["item_title"], "Atlas of ref-1");
    EXPECT_EQ(auditRows("reading_room_in_house_loan").back()["event"], "ASSIGN");

    // A second desk lending the same copy meets the one open loan a copy may have.
    const std::string other = openVisit("m-2");
    const auto before = snapshot({"reading_room_in_house_loans", "audit_logs"});
    EXPECT_EQ(refusal([&] { assign(other, "ACC-1"); }), kAlreadyLent);
    EXPECT_EQ(snapshot({"reading_room_in_house_loans", "audit_logs"}), before);

    EXPECT_EQ(refusal([&] { readingRooms().checkOutReadingRoomData(kTenant, kLibrary, sessionId); }),
              "Active item attached! Please return/clear book ACC-1 before checking out the member.");
    const auto listed = readingRooms().getReadingRoomInHouseLoanRows(kTenant, kLibrary);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["member_visible_id"], "CARD-m-1");
    EXPECT_EQ(listed[0]["cover_url"], "cover.jpg");

    const Json returned = giveBack(loan);
    EXPECT_FALSE(returned["returned_at"].is_null());
    EXPECT_TRUE(returned["open_copy_key"].is_null());
    EXPECT_EQ(refusal([&] { giveBack(loan); }), "This in-house item is no longer active.");
    EXPECT_TRUE(readingRooms().getReadingRoomInHouseLoanRows(kTenant, kLibrary).empty());
    EXPECT_EQ(assign(other, "ACC-1")["session_id"], other) << "once back, the copy can be lent again";
    EXPECT_EQ(readingRooms().checkOutReadingRoomData(kTenant, kLibrary, sessionId)["status"], "completed");
}

TEST_F(ReadingRoomInHouseTest, CopiesThatCannotBeLentInHouse) {
    const std::string sessionId = walkIn("m-1", seatA)["id"].get<std::string>();
    addCopy("lendable", "ACC-2", nullptr, R"({"lendingRestriction": "none"})");
    addCopy("gone", "ACC-3", nullptr, nullptr, "reference");
    exec("UPDATE copies SET deleted_at = 'x' WHERE id = 'gone'");
    addCopy("branch", "ACC-4", nullptr, nullptr, "reference", "L2");
    addCopy("issued", "ACC-5", nullptr, nullptr, "non_circulating");
    exec("INSERT INTO circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, copy_id, "
         "copy_uuid, transaction_type, status, created_at, updated_at) VALUES ('t-1', 't-1', ?, ?, 'issued', "
         "'uuid-issued', 'issue', 'issued', 'x', 'x')",
         {kTenant, kLibrary});
    addCopy("tagged", nullptr, nullptr, nullptr, "reference");
    exec("UPDATE copies SET rfid_uid = 'RF-9' WHERE id = 'tagged'");
    const struct {
        const char* scanned;
        const char* refusal;
    } cases[] = {
        {"ACC-2", "Only Reference Only or non-circulating items can be assigned for in-house lending."},
        {"ACC-3", "No item copy matches this accession number or scan."},
        {"ACC-4", "No item copy matches this accession number or scan."},
        {"ACC-5", "This item is currently active in circulation."},
    };
    for (const auto& c : cases) {
        const auto before = snapshot({"reading_room_in_house_loans"});
        EXPECT_EQ(refusal([&] { assign(sessionId, c.scanned); }), c.refusal) << c.scanned;
        EXPECT_EQ(snapshot({"reading_room_in_house_loans"}), before) << c.scanned;
    }
    EXPECT_EQ(assign(sessionId, "RF-9")["accession_number"], "RF-9") << "a copy without other numbers goes by its tag";
}

TEST_F(ReadingRoomInHouseTest, TheAllocationPolicyDecidesWhereAVisitorsItemGoes) {
    const std::string visit = openVisit("m-2");
    requireSeat(true);
    EXPECT_EQ(refusal([&] { assign(visit, "ACC-1"); }), "READING_ROOM_ALLOCATION_REQUIRED");
    const Json session = walkIn("m-2", seatB);
    EXPECT_EQ(session["visitor_visit_id"], visit);
    const Json seated = assign(visit, "ACC-1");
    EXPECT_EQ(seated["session_id"], session["id"]) << "the item goes with the seat";
    EXPECT_NE(refusal([&] { readingRooms().checkOutReadingRoomData(kTenant, kLibrary, session["id"].get<std::string>()); }),
              "(saved)");
    giveBack(seated);

    requireSeat(false);
    const Json onVisit = assign(visit, "ACC-1");
    EXPECT_EQ(onVisit["session_id"], visit);
    EXPECT_EQ(readingRooms().checkOutReadingRoomData(kTenant, kLibrary, session["id"].get<std::string>())["status"],
              "completed")
        << "an item lent against the visit does not hold the seat";
    // It does keep the member inside until it is back.
    EXPECT_EQ(refusal([&] { store().visitors().exitVisitorRow(visit); }), "VISITOR_ACTIVE_IN_HOUSE_LOANS");
    giveBack(onVisit);
    EXPECT_FALSE(store().visitors().exitVisitorRow(visit)["exited_at"].is_null());
}

TEST_F(ReadingRoomInHouseTest, TheWorkspaceShowsPositionsWithoutExpiringBookings) {
    exec("UPDATE reading_room_seats SET maintenance = 1 WHERE id = ?", {seatA});
    exec("UPDATE reading_room_tables SET is_active = 0 WHERE id = ?", {desk});
    const std::string other = id(saveTable({{"room_id", hall}, {"identifier", "T2"}, {"seat_count", 1}}));
    // Past its grace period, but the workspace does not turn it into a no-show.
    reserve(other, seatId(other, "A"), "2026-01-05T10:00:00.000Z", "2026-01-05T11:00:00.000Z");
    requireSeat(true);
    const Json workspace = readingRooms().getReadingRoomInHouseWorkspaceData(kTenant, kLibrary);
    const Json& positions = workspace["dashboard"]["positions"];
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[0]["status"], "maintenance") << "a seat under maintenance at an inactive table";
    EXPECT_EQ(positions[1]["status"], "inactive");
    EXPECT_EQ(positions[2]["status"], "reserved");
    EXPECT_FALSE(positions[2].contains("memberId"));
    EXPECT_EQ(workspace["rooms"],
              (Json::array({Json{{"id", hall}, {"name", "Main hall"}, {"is_active", 1}, {"reservation_mode", "seat"}}})));
    EXPECT_EQ(workspace["settings"], (Json{{"in_house_allocation_required", true}, {"paid_usage_enabled", false}}));
    EXPECT_EQ(row("SELECT status FROM reading_room_reservations")->at("status"), "confirmed");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
