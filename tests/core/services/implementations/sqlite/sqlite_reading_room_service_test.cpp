#include <gtest/gtest.h>

#include "core/database/sqlite/modules/reading_room/reading_room_store_fixture.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/implementations/sqlite/sqlite_reading_room_service.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::ReadingRoomStoreTest;
using Json = nlohmann::ordered_json;

constexpr const char* kRoleRefused = "The current staff role cannot perform this action.";
const std::vector<std::string> kWritten = {"reading_rooms",         "reading_room_tables", "reading_room_seats",
                                           "reading_room_closures", "reading_room_settings", "audit_logs"};

class SqliteReadingRoomServiceTest : public ReadingRoomStoreTest {
protected:
    SqliteReadingRoomServiceTest() {
        hall = service.saveRoom(kTenant, kLibrary, {{"name", "Main hall"}, {"hourly_rate", 10}});
        desk = service.saveTable(kTenant, kLibrary, {{"room_id", id(hall)}, {"identifier", "T1"}, {"seat_count", 1}});
    }
    ~SqliteReadingRoomServiceTest() override {
        if (SupportLogger::isEnabled()) SupportLogger::toggleLogging();
    }
    void signInWith(const std::vector<std::string>& keys) { signInStaff(keys, {kLibrary}); }
    std::string logText() {
        const auto path = SupportLogger::logFilePath();
        return path ? readWholeFile(*path).value_or("") : "";
    }

    SqliteReadingRoomService service{store()};
    Json hall;
    Json desk;
};

}  // namespace

TEST_F(SqliteReadingRoomServiceTest, EveryOperationNeedsItsPermission) {
    const struct {
        const char* name;
        const char* key;
        std::function<void()> call;
    } cases[] = {
        {"settings", "reading_rooms.view", [&] { service.settings(kTenant, kLibrary); }},
        {"rooms", "reading_rooms.view", [&] { service.rooms(kTenant, kLibrary); }},
        {"saveRoom", "reading_rooms.rooms.manage",
         [&] { service.saveRoom(kTenant, kLibrary, {{"name", "Annex"}}); }},
        {"saveTable", "reading_rooms.seats.manage",
         [&] { service.saveTable(kTenant, kLibrary, {{"room_id", id(hall)}, {"identifier", "T2"}}); }},
        {"saveSeat", "reading_rooms.seats.manage",
         [&] { service.saveSeat(kTenant, kLibrary, {{"table_id", id(desk)}, {"identifier", "B"}}); }},
        {"closures", "reading_rooms.settings.manage", [&] { service.closures(kTenant, kLibrary); }},
        {"saveClosure", "reading_rooms.settings.manage",
         [&] {
             service.saveClosure(kTenant, kLibrary, {{"room_id", id(hall)}, {"closed_date", "2026-02-02"}});
         }},
        {"deleteClosure", "reading_rooms.settings.manage",
         [&] { service.deleteClosure(kTenant, kLibrary, "no-such-closure"); }},
        {"availability", "reading_rooms.reservations.manage",
         [&] { service.availability(kTenant, kLibrary, id(hall), "2026-01-05", 60); }},
        {"reservations", "reading_rooms.reservations.manage",
         [&] { service.reservations(kTenant, kLibrary, {}); }},
        {"cancel", "reading_rooms.reservations.manage",
         [&] {
             try {
                 service.cancel(kTenant, kLibrary, "no-such-reservation", "");
             } catch (const StateError& refusal) {
                 if (std::string_view(refusal.what()) != "This reservation can no longer be cancelled.") throw;
             }
         }},
        {"activeSessions", "reading_rooms.check_in_out", [&] { service.activeSessions(kTenant, kLibrary); }},
        {"checkOut", "reading_rooms.check_in_out",
         [&] {
             try {
                 service.checkOut(kTenant, kLibrary, "no-such-session");
             } catch (const StateError& refusal) {
                 if (std::string_view(refusal.what()) != "This Reading Room session is not active.") throw;
             }
         }},
        {"dashboard", "reading_rooms.view", [&] { service.dashboard(kTenant, kLibrary); }},
        {"searchMembers", "reading_rooms.check_in_out", [&] { service.searchMembers(kTenant, kLibrary, " "); }},
        {"inHouseWorkspace", "reading_rooms.check_in_out", [&] { service.inHouseWorkspace(kTenant, kLibrary); }},
        {"inHouseLoans", "reading_rooms.check_in_out", [&] { service.inHouseLoans(kTenant, kLibrary); }},
        {"searchInHouseItems", "reading_rooms.check_in_out",
         [&] { service.searchInHouseItems(kTenant, kLibrary, ""); }},
        {"assignInHouseLoan", "reading_rooms.check_in_out",
         [&] {
             try {
                 service.assignInHouseLoan(kTenant, kLibrary, "no-such-session", "ACC-1");
             } catch (const StateError& refusal) {
                 if (std::string_view(refusal.what()) != "Choose a member who is currently checked in.") throw;
             }
         }},
        {"returnInHouseLoan", "reading_rooms.check_in_out",
         [&] {
             try {
                 service.returnInHouseLoan(kTenant, kLibrary, "no-such-loan");
             } catch (const StateError& refusal) {
                 if (std::string_view(refusal.what()) != "This in-house item is no longer active.") throw;
             }
         }},
        {"saveInHouseAllocationPolicy", "reading_rooms.settings.manage",
         [&] { service.saveInHouseAllocationPolicy(kTenant, kLibrary, true); }},
        {"saveSettings", "reading_rooms.settings.manage",
         [&] { service.saveSettings(kTenant, kLibrary, {{"advance_booking_days", 2}}); }},
    };
    for (const auto& c : cases) {
        // Other keys do not stand in for the operation's own.
        signInWith({"reading_rooms.check_in_out", "reading_rooms.pricing.manage"});
        if (std::string_view(c.key) == "reading_rooms.check_in_out") {
            signInWith({"reading_rooms.view", "reading_rooms.pricing.manage"});
        }
        if (std::string_view(c.name) == "settings") signInWith({});
        const auto before = snapshot(kWritten);
        EXPECT_EQ(refusal(c.call), kRoleRefused) << c.name;
        EXPECT_EQ(snapshot(kWritten), before) << c.name;
        signInWith({c.key});
        EXPECT_EQ(refusal(c.call), "(saved)") << c.name;
    }

    // The settings can be read with the desk's check-in key alone, the rooms cannot.
    signInWith({"reading_rooms.check_in_out"});
    EXPECT_EQ(refusal([&] { service.settings(kTenant, kLibrary); }), "(saved)");
    EXPECT_EQ(refusal([&] { service.rooms(kTenant, kLibrary); }), kRoleRefused);
}

TEST_F(SqliteReadingRoomServiceTest, ARateChangeAlsoNeedsThePricingPermission) {
    signInWith({"reading_rooms.rooms.manage", "reading_rooms.seats.manage"});
    const struct {
        const char* what;
        std::function<void()> save;
        bool allowed;
    } cases[] = {
        {"new seat without a rate", [&] { service.saveSeat(kTenant, kLibrary, {{"table_id", id(desk)}, {"identifier", "B"}}); },
         true},
        {"new seat with a rate",
         [&] {
             service.saveSeat(kTenant, kLibrary, {{"table_id", id(desk)}, {"identifier", "C"}, {"hourly_rate", 5}});
         },
         false},
        {"room rate 10 written as 10.0",
         [&] { service.saveRoom(kTenant, kLibrary, {{"id", id(hall)}, {"name", "Main hall"}, {"hourly_rate", "10.0"}}); },
         true},
        {"room rate raised",
         [&] { service.saveRoom(kTenant, kLibrary, {{"id", id(hall)}, {"name", "Main hall"}, {"hourly_rate", 12}}); },
         false},
        {"room rate cleared", [&] { service.saveRoom(kTenant, kLibrary, {{"id", id(hall)}, {"name", "Main hall"}}); },
         false},
        {"table given a rate",
         [&] {
             service.saveTable(kTenant, kLibrary,
                               {{"id", id(desk)}, {"room_id", id(hall)}, {"identifier", "T1"}, {"hourly_rate", 1}});
         },
         false},
    };
    for (const auto& c : cases) {
        const auto before = snapshot(kWritten);
        EXPECT_EQ(refusal(c.save), c.allowed ? "(saved)" : kRoleRefused) << c.what;
        if (!c.allowed) EXPECT_EQ(snapshot(kWritten), before) << c.what;
    }
    signInWith({"reading_rooms.rooms.manage", "reading_rooms.pricing.manage"});
    EXPECT_EQ(service.saveRoom(kTenant, kLibrary, {{"id", id(hall)}, {"name", "Main hall"}})["hourly_rate"], nullptr);

    // A rate typed into a booking instead of the position's is a pricing decision too.
    signInWith({"reading_rooms.reservations.manage"});
    const auto before = snapshot(kWritten);
    EXPECT_EQ(refusal([&] { service.createReservation(kTenant, kLibrary, {{"member_id", "m-1"}, {"hourly_rate", 10}}); }),
              kRoleRefused);
    EXPECT_EQ(snapshot(kWritten), before);
}

TEST_F(SqliteReadingRoomServiceTest, SettingsChangesAndPricingChangesNeedTheirOwnPermission) {
    const Json stored = service.saveSettings(kTenant, kLibrary, {{"advance_booking_days", 5}});
    const struct {
        const char* what;
        Json values;
        const char* key;  // nullptr: no permission needed
    } cases[] = {
        {"only the default rate", {{"advance_booking_days", 5}, {"default_hourly_rate", "3.5"}},
         "reading_rooms.pricing.manage"},
        {"only the slot", {{"advance_booking_days", 5}, {"slot_minutes", 30}}, "reading_rooms.settings.manage"},
        // One reader for flags: the text "true" switches paid use on, so it needs the pricing key.
        {"paid use as the text true", {{"advance_booking_days", 5}, {"paid_usage_enabled", "true"}},
         "reading_rooms.pricing.manage"},
        {"paid use as the text 1, which is off", {{"advance_booking_days", 5}, {"paid_usage_enabled", "1"}}, nullptr},
        {"the stored settings as read", stored, nullptr},
    };
    for (const auto& c : cases) {
        signInWith({});
        const auto before = snapshot(kWritten);
        if (c.key) {
            EXPECT_EQ(refusal([&] { service.saveSettings(kTenant, kLibrary, c.values); }), kRoleRefused) << c.what;
            EXPECT_EQ(snapshot(kWritten), before) << c.what;
            const char* other = std::string_view(c.key) == "reading_rooms.pricing.manage"
                                    ? "reading_rooms.settings.manage"
                                    : "reading_rooms.pricing.manage";
            signInWith({other});
            EXPECT_EQ(refusal([&] { service.saveSettings(kTenant, kLibrary, c.values); }), kRoleRefused) << c.what;
            signInWith({c.key});
            EXPECT_EQ(refusal([&] { service.saveSettings(kTenant, kLibrary, c.values); }), "(saved)") << c.what;
            signInAdministrator();
            service.saveSettings(kTenant, kLibrary, stored);
        } else {
            EXPECT_EQ(service.saveSettings(kTenant, kLibrary, c.values)["advance_booking_days"], 5) << c.what;
            EXPECT_EQ(snapshot(kWritten), before) << c.what << ": nothing written, nothing audited";
        }
    }
}

TEST_F(SqliteReadingRoomServiceTest, ChangesAreLoggedAndUnchangedPolicyWritesNothing) {
    SupportLogger::toggleLogging();
    ASSERT_TRUE(SupportLogger::isEnabled());
    service.saveRoom(kTenant, kLibrary, {{"name", "Annex"}});
    service.saveRoom(kTenant, kLibrary, {{"id", id(hall)}, {"name", "Main hall"}, {"hourly_rate", 10}});
    const auto before = snapshot(kWritten);
    EXPECT_EQ(service.saveInHouseAllocationPolicy(kTenant, kLibrary, false)["in_house_allocation_required"], 0);
    EXPECT_EQ(snapshot(kWritten), before);
    EXPECT_EQ(service.saveInHouseAllocationPolicy(kTenant, kLibrary, true)["in_house_allocation_required"], 1);
    const std::string log = logText();
    for (const char* line : {"SqliteReadingRoomService: ACTION createRoom", "SqliteReadingRoomService: ACTION updateRoom",
                             "SqliteReadingRoomService: ACTION saveInHouseAllocationPolicy"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(log.find("saveInHouseAllocationPolicy"), log.rfind("saveInHouseAllocationPolicy")) << "logged once";
}

TEST_F(SqliteReadingRoomServiceTest, LookupPreferencesAreKeptPerOrganization) {
    exec("INSERT INTO users (id, uuid, email, role) VALUES (7, 'user-7', 'desk@example.org', 'staff')");
    EXPECT_FALSE(service.getInHouseLookupPreferences(kTenant, "desk@example.org"));
    service.saveInHouseLookupPreferences(kTenant, "desk@example.org", {{"searchByRfid", false}});
    EXPECT_EQ(service.getInHouseLookupPreferences(kTenant, "user-7"), Json({{"searchByRfid", false}}));
    EXPECT_FALSE(service.getInHouseLookupPreferences("org-2", "desk@example.org"));
    service.saveInHouseLookupPreferences(kTenant, "nobody@example.org", {{"searchByRfid", true}});
    EXPECT_TRUE(service.pushesChanges()) << "the local desk runs no refresh timer";
}

TEST_F(SqliteReadingRoomServiceTest, MemberSearchPutsCardsFirstAndAddsWhereEachMemberIs) {
    // Card "CARD-m-1" for m-1 and so on; "Card Keeper" is found by name only.
    for (const char* member : {"m-1", "m-2", "m-3"}) addMember(member);
    addMember("m-gone", "inactive");
    addMember("m-away", "active", "", "plan-1", "L2");
    addMember("keeper");
    exec("UPDATE members SET full_name = 'Card Keeper', library_card_number = 'K-1' WHERE id = 'keeper'");
    exec("UPDATE members SET full_name = 'Reader card holder' WHERE id = 'm-2'");
    exec("INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, member_id, purpose, entry_method, "
         "entered_at, open_member_key, created_at, updated_at) VALUES ('v-3', ?, ?, 'member', 'm-3', 'study', "
         "'manual', '2026-01-01T00:00:00.000Z', 'org-1:L1:m-3', 'x', 'x')",
         {kTenant, kLibrary});
    EXPECT_TRUE(service.searchMembers(kTenant, kLibrary, "  ").empty());

    const auto found = service.searchMembers(kTenant, kLibrary, "card", 5);
    std::vector<std::string> ids;
    for (const auto& member : found) ids.push_back(member["id"].get<std::string>());
    ASSERT_EQ(ids.size(), 4u) << "active members of the library only";
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 3),
              (std::vector<std::string>{"m-1", "m-2", "m-3"}))
        << "card matches first, m-2 once although its name matches too";
    EXPECT_EQ(ids[3], "keeper");
    EXPECT_EQ(found[0]["full_name"], "Reader m-1");
    EXPECT_EQ(found[0]["library_card_number"], "CARD-m-1");
    EXPECT_EQ(found[0]["walk_in_allowed"], true);
    EXPECT_TRUE(found[0]["active_session"].empty());
    EXPECT_EQ(found[2]["active_session"]["attendance_source"], "visitor");
    EXPECT_TRUE(found[2].contains("current_reservation"));

    service.saveSettings(kTenant, kLibrary, {{"paid_usage_enabled", true}});
    for (const auto& member : service.searchMembers(kTenant, kLibrary, "card")) {
        EXPECT_EQ(member["walk_in_allowed"], false) << member["id"];
    }
}

TEST_F(SqliteReadingRoomServiceTest, ItemSearchMarksWhatMayBeLentInHouse) {
    store().withConnection([&](sqlite::Connection& db) { store().collectionItems().schema().ensureTables(db); });
    addMember("m-1");
    for (const char* copy : {"atlas-1", "atlas-2"}) {
        exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES (?, ?, ?, 'x', 'x')",
             {std::string("cat-") + copy, std::string("cat-") + copy, std::string("World atlas ") + copy});
        exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
             "material_type_key, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'book', 'x', 'x')",
             {std::string("lc-") + copy, std::string("lc-") + copy, kTenant, kLibrary, std::string("cat-") + copy});
        exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, status, "
             "copy_metadata_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'available', "
             "'{\"lendingRestriction\": \"Reference Only\"}', 'x', 'x')",
             {copy, std::string("uuid-") + copy, kTenant, kLibrary, std::string("lc-") + copy,
              std::string("ACC-") + copy});
    }
    setClock("2026-01-05T10:30:00");
    const Json session = store().readingRooms().checkInReadingRoomMemberData(
        kTenant, kLibrary,
        {{"member_id", "m-1"}, {"room_id", id(hall)}, {"table_id", id(desk)}, {"seat_id", seatId(id(desk), "A")},
         {"ensure_visitor_visit", true}});
    service.assignInHouseLoan(kTenant, kLibrary, session["id"].get<std::string>(), "ACC-atlas-1");

    const auto items = service.searchInHouseItems(kTenant, kLibrary, "atlas");

    ASSERT_EQ(items.size(), 2u);
    std::map<std::string, Json> byCopy;
    for (const auto& item : items) byCopy[item["copy_id"].get<std::string>()] = item;
    EXPECT_EQ(byCopy["atlas-1"]["status"], "assigned");
    EXPECT_EQ(byCopy["atlas-1"]["eligible"], false);
    EXPECT_EQ(byCopy["atlas-1"]["blocked_reason"], "already_assigned");
    EXPECT_EQ(byCopy["atlas-1"]["issued_to"], (Json{{"name", "Reader m-1"}, {"member_id", "CARD-m-1"}}));
    EXPECT_EQ(byCopy["atlas-2"]["status"], "available");
    EXPECT_EQ(byCopy["atlas-2"]["eligible"], true);
    EXPECT_TRUE(byCopy["atlas-2"]["blocked_reason"].is_null());
    EXPECT_EQ(byCopy["atlas-2"]["item_title"], "World atlas atlas-2");
    EXPECT_EQ(byCopy["atlas-2"]["accession_number"], "ACC-atlas-2");
    // No holder is null, not an empty map (which the desk would show as assigned).
    EXPECT_TRUE(byCopy["atlas-2"]["issued_to"].is_null());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
