#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"
#include "schema_probe.h"

namespace shelvora::migrations {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing::schema_probe;
using sqlite::Connection;

constexpr const char* kVisitorManager = "2026_08_21_000001_visitor_manager";
constexpr const char* kReadingRoom = "2026_08_21_000002_reading_room";
constexpr const char* kCreatedOrder = "2026_09_25_000001_reading_room_created_order";
constexpr const char* kInHouseLending = "2026_09_30_000004_reading_room_in_house_lending";
constexpr const char* kAllocationPolicy = "2026_10_28_000004_reading_room_allocation_policy";
const std::vector<std::string> kGroup = {kVisitorManager, kReadingRoom, kCreatedOrder, kInHouseLending,
                                         kAllocationPolicy};

TEST(ReadingRoomVisitorsMigrations, NewDatabaseGetsEveryTableWithItsColumnsInOrder) {
    auto db = migratedThrough(kAllocationPolicy);
    const std::map<std::string, std::vector<std::string>> tables = {
        {"visitor_visits",
         {"id", "tenant_id", "library_id", "visitor_type", "member_id", "guest_name", "guest_phone", "purpose", "notes",
          "entered_at", "exited_at", "entry_method", "exit_method", "created_by", "exited_by", "updated_by",
          "deleted_by", "deleted_at", "open_member_key", "created_at", "updated_at"}},
        {"visitor_visit_activities",
         {"id", "tenant_id", "library_id", "visit_id", "activity_type", "source_type", "source_id", "metadata_json",
          "occurred_at", "created_by", "created_at", "updated_at"}},
        {"visitor_visit_audits",
         {"id", "tenant_id", "library_id", "visit_id", "action", "before_json", "after_json", "reason", "actor_id",
          "occurred_at"}},
        {"reading_room_settings",
         {"id", "tenant_id", "library_id", "reservations_enabled", "slot_minutes", "minimum_minutes", "maximum_minutes",
          "advance_booking_days", "same_day_booking", "cancellation_deadline_minutes", "check_in_grace_minutes",
          "maximum_active_reservations", "member_cancellation_allowed", "auto_no_show", "paid_usage_enabled",
          "default_hourly_rate", "payment_required_before_confirmation", "associate_visitor_visit",
          "create_visitor_visit", "updated_by", "created_at", "updated_at", "in_house_allocation_required"}},
        {"reading_rooms",
         {"id", "tenant_id", "library_id", "name", "description", "is_active", "reservations_enabled", "opens_at",
          "closes_at", "reservation_mode", "hourly_rate", "operating_hours_json", "created_by", "updated_by",
          "created_at", "updated_at"}},
        {"reading_room_tables",
         {"id", "tenant_id", "library_id", "room_id", "identifier", "name", "reservation_mode", "is_active",
          "maintenance", "hourly_rate", "display_order", "created_by", "updated_by", "created_at", "updated_at"}},
        {"reading_room_seats",
         {"id", "tenant_id", "library_id", "room_id", "table_id", "identifier", "is_active", "maintenance",
          "hourly_rate", "display_order", "created_by", "updated_by", "created_at", "updated_at"}},
        {"reading_room_closures",
         {"id", "tenant_id", "library_id", "room_id", "closed_date", "reason", "created_by", "created_at",
          "updated_at"}},
        {"reading_room_reservations",
         {"id", "tenant_id", "library_id", "room_id", "table_id", "seat_id", "member_id", "starts_at", "ends_at",
          "status", "payment_status", "hourly_rate", "total_amount", "currency", "invoice_id", "source",
          "cancellation_reason", "created_by", "updated_by", "cancelled_by", "cancelled_at", "checked_in_at",
          "checked_out_at", "created_at", "updated_at"}},
        {"reading_room_sessions",
         {"id", "tenant_id", "library_id", "room_id", "table_id", "seat_id", "member_id", "reservation_id",
          "visitor_visit_id", "started_at", "ended_at", "status", "hourly_rate", "total_amount", "payment_status",
          "created_by", "ended_by", "open_position_key", "open_member_key", "created_at", "updated_at"}},
        {"reading_room_in_house_loans",
         {"id", "tenant_id", "library_id", "session_id", "member_id", "copy_id", "accession_number", "assigned_at",
          "returned_at", "assigned_by", "returned_by", "open_copy_key", "created_at", "updated_at"}},
    };
    for (const auto& [table, columns] : tables) EXPECT_EQ(db.columnNames(table), columns) << table;

    const std::map<std::string, std::string> indexes = {
        {"visitor_visit_one_open_member", "visitor_visits(open_member_key) unique partial"},
        {"visitor_visit_scope_entry", "visitor_visits(tenant_id, library_id, entered_at DESC, id)"},
        {"visitor_visit_scope_open", "visitor_visits(tenant_id, library_id, exited_at, entered_at)"},
        {"visitor_visit_scope_member_entry", "visitor_visits(tenant_id, library_id, member_id, entered_at DESC)"},
        {"visitor_visit_scope_type_entry", "visitor_visits(tenant_id, library_id, visitor_type, entered_at DESC)"},
        {"visitor_visit_scope_purpose_entry", "visitor_visits(tenant_id, library_id, purpose, entered_at DESC)"},
        {"visitor_activity_source_unique",
         "visitor_visit_activities(tenant_id, source_type, source_id, activity_type) unique partial"},
        {"visitor_activity_visit_time", "visitor_visit_activities(visit_id, occurred_at)"},
        {"visitor_audit_visit_time", "visitor_visit_audits(visit_id, occurred_at)"},
        {"visitor_audit_scope_time", "visitor_visit_audits(tenant_id, library_id, occurred_at DESC)"},
        {"reading_room_scope_active", "reading_rooms(tenant_id, library_id, is_active, name)"},
        {"reading_room_table_identifier", "reading_room_tables(room_id, identifier) unique"},
        {"reading_room_table_scope", "reading_room_tables(tenant_id, library_id, room_id, is_active, maintenance)"},
        {"reading_room_seat_identifier", "reading_room_seats(table_id, identifier) unique"},
        {"reading_room_seat_scope", "reading_room_seats(tenant_id, library_id, table_id, is_active, maintenance)"},
        {"reading_room_closure_unique", "reading_room_closures(room_id, closed_date) unique"},
        {"reading_room_closure_scope_date", "reading_room_closures(tenant_id, library_id, closed_date)"},
        {"reading_room_reservation_scope_window", "reading_room_reservations(tenant_id, library_id, starts_at, ends_at)"},
        {"reading_room_reservation_position_window",
         "reading_room_reservations(table_id, seat_id, status, starts_at, ends_at)"},
        {"reading_room_reservation_member_status", "reading_room_reservations(member_id, status, starts_at)"},
        {"reading_room_reservation_created_order",
         "reading_room_reservations(tenant_id, library_id, created_at DESC, id DESC)"},
        {"reading_room_session_one_position", "reading_room_sessions(open_position_key) unique partial"},
        {"reading_room_session_one_member", "reading_room_sessions(open_member_key) unique partial"},
        {"reading_room_session_scope_open", "reading_room_sessions(tenant_id, library_id, ended_at, started_at)"},
        {"reading_room_in_house_one_open_copy", "reading_room_in_house_loans(open_copy_key) unique partial"},
        {"reading_room_in_house_scope_open",
         "reading_room_in_house_loans(tenant_id, library_id, returned_at, assigned_at)"},
        {"reading_room_in_house_session_open", "reading_room_in_house_loans(session_id, returned_at)"},
    };
    for (const auto& [index, shape] : indexes) EXPECT_EQ(indexShape(db, index), shape) << index;
    // One settings row per library.
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM pragma_index_list('reading_room_settings') "
                         "WHERE \"unique\" = 1 AND origin = 'u'"),
              "1");
}

TEST(ReadingRoomVisitorsMigrations, RowsWrittenWithoutExplicitValuesTakeTheDefaults) {
    auto db = migratedThrough(kAllocationPolicy);
    db.execute("INSERT INTO reading_room_settings (id, tenant_id, library_id, created_at, updated_at) "
               "VALUES ('s', 't', 'l', 'now', 'now')");
    db.execute("INSERT INTO reading_rooms (id, tenant_id, library_id, name, created_at, updated_at) "
               "VALUES ('r', 't', 'l', 'Room', 'now', 'now')");
    db.execute("INSERT INTO reading_room_tables (id, tenant_id, library_id, room_id, identifier, created_at, updated_at) "
               "VALUES ('tb', 't', 'l', 'r', 'T1', 'now', 'now')");
    db.execute("INSERT INTO reading_room_reservations (id, tenant_id, library_id, room_id, table_id, member_id, "
               "starts_at, ends_at, created_at, updated_at) VALUES ('rv', 't', 'l', 'r', 'tb', 'm', 'a', 'b', 'now', 'now')");
    db.execute("INSERT INTO reading_room_sessions (id, tenant_id, library_id, room_id, table_id, member_id, started_at, "
               "created_at, updated_at) VALUES ('se', 't', 'l', 'r', 'tb', 'm', 'a', 'now', 'now')");
    db.execute("INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, entered_at, entry_method, "
               "created_at, updated_at) VALUES ('v', 't', 'l', 'guest', 'a', 'manual', 'now', 'now')");

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"SELECT json_array(reservations_enabled, slot_minutes, minimum_minutes, maximum_minutes, advance_booking_days, "
         "same_day_booking, cancellation_deadline_minutes, check_in_grace_minutes, maximum_active_reservations, "
         "member_cancellation_allowed, auto_no_show, paid_usage_enabled, default_hourly_rate, "
         "payment_required_before_confirmation, associate_visitor_visit, create_visitor_visit, "
         "in_house_allocation_required) FROM reading_room_settings",
         "[1,60,60,240,7,1,30,15,3,1,1,0,0.0,0,1,0,0]"},
        {"SELECT json_array(is_active, reservations_enabled, opens_at, closes_at, reservation_mode) FROM reading_rooms",
         R"([1,1,"08:00","20:00","seat"])"},
        {"SELECT json_array(reservation_mode, is_active, maintenance, display_order) FROM reading_room_tables",
         R"(["inherit",1,0,0])"},
        {"SELECT json_array(status, payment_status, hourly_rate, total_amount, currency, source) "
         "FROM reading_room_reservations",
         R"(["confirmed","not_required",0.0,0.0,"INR","staff"])"},
        {"SELECT json_array(status, hourly_rate, total_amount, payment_status) FROM reading_room_sessions",
         R"(["checked_in",0.0,0.0,"not_required"])"},
        {"SELECT purpose FROM visitor_visits", "other"},
    };
    for (const auto& [sql, value] : expected) EXPECT_EQ(textOf(db, sql), value) << sql;
}

TEST(ReadingRoomVisitorsMigrations, TheDatabaseRefusesASecondOpenOrDuplicateRow) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::string conflicting;
    };
    const std::string session =
        "INSERT INTO reading_room_sessions (id, tenant_id, library_id, room_id, table_id, member_id, started_at, "
        "open_position_key, open_member_key, created_at, updated_at) VALUES ";
    const std::string visit =
        "INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, member_id, entered_at, entry_method, "
        "open_member_key, created_at, updated_at) VALUES ";
    const std::string loan =
        "INSERT INTO reading_room_in_house_loans (id, tenant_id, library_id, session_id, member_id, copy_id, "
        "accession_number, assigned_at, open_copy_key) VALUES ";
    const std::string table =
        "INSERT INTO reading_room_tables (id, tenant_id, library_id, room_id, identifier, created_at, updated_at) VALUES ";
    const std::string seat =
        "INSERT INTO reading_room_seats (id, tenant_id, library_id, room_id, table_id, identifier, created_at, "
        "updated_at) VALUES ";
    const std::string closure =
        "INSERT INTO reading_room_closures (id, tenant_id, library_id, room_id, closed_date, created_at, updated_at) "
        "VALUES ";
    const std::string activity =
        "INSERT INTO visitor_visit_activities (id, tenant_id, library_id, visit_id, activity_type, source_type, "
        "source_id, occurred_at, created_at, updated_at) VALUES ";
    const std::vector<Case> cases = {
        {"seat taken", {session + "('a','t','l','r','tb','m1','x','t:l:seat1','t:l:m1','x','x')"},
         session + "('b','t','l','r','tb','m2','x','t:l:seat1','t:l:m2','x','x')"},
        {"member already seated", {session + "('a','t','l','r','tb','m1','x','t:l:seat1','t:l:m1','x','x')"},
         session + "('b','t','l','r','tb','m1','x','t:l:seat2','t:l:m1','x','x')"},
        {"member already inside", {visit + "('a','t','l','member','m1','x','desk','t:l:m1','x','x')"},
         visit + "('b','t','l','member','m1','x','desk','t:l:m1','x','x')"},
        {"copy already out", {loan + "('a','t','l','s1','m1','c1','A1','x','t:l:c1')"},
         loan + "('b','t','l','s2','m2','c1','A1','x','t:l:c1')"},
        {"table identifier in one room", {table + "('a','t','l','r','T1','x','x')"},
         table + "('b','t','l','r','T1','x','x')"},
        {"seat identifier at one table", {seat + "('a','t','l','r','tb','S1','x','x')"},
         seat + "('b','t','l','r','tb','S1','x','x')"},
        {"room closed twice on a day", {closure + "('a','t','l','r','2026-01-01','x','x')"},
         closure + "('b','t','l','r','2026-01-01','x','x')"},
        {"activity of a source twice", {activity + "('a','t','l','v1','loan','loan','L1','x','x','x')"},
         activity + "('b','t','l','v2','loan','loan','L1','x','x','x')"},
    };
    for (const auto& c : cases) {
        auto db = migratedThrough(kAllocationPolicy);
        for (const auto& sql : c.before) db.execute(sql);
        try {
            db.execute(c.conflicting);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const sqlite::SqliteError& error) {
            EXPECT_TRUE(error.isUniqueViolation()) << c.name << ": " << error.what();
        }
    }
}

TEST(ReadingRoomVisitorsMigrations, ClosedRowsReleaseTheirOpenKeys) {
    auto db = migratedThrough(kAllocationPolicy);
    const std::string session =
        "INSERT INTO reading_room_sessions (id, tenant_id, library_id, room_id, table_id, member_id, started_at, "
        "open_position_key, open_member_key, created_at, updated_at) VALUES ";
    db.execute(session + "('a','t','l','r','tb','m1','x','t:l:seat1','t:l:m1','x','x')");
    db.execute("UPDATE reading_room_sessions SET open_position_key = NULL, open_member_key = NULL WHERE id = 'a'");
    db.execute(session + "('b','t','l','r','tb','m1','x','t:l:seat1','t:l:m1','x','x')");
    db.execute(session + "('c','t','l','r','tb','m1','x',NULL,NULL,'x','x')");
    db.execute(session + "('d','t','l','r','tb','m2','x',NULL,NULL,'x','x')");
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM reading_room_sessions"), "4");

    // The key names the library, so a member may be inside two libraries at once; guests have no key.
    const std::string visit =
        "INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, member_id, entered_at, entry_method, "
        "open_member_key, created_at, updated_at) VALUES ";
    db.execute(visit + "('a','t','l1','member','m1','x','desk','t:l1:m1','x','x')");
    db.execute(visit + "('b','t','l2','member','m1','x','desk','t:l2:m1','x','x')");
    db.execute(visit + "('c','t','l1','guest',NULL,'x','desk',NULL,'x','x')");
    db.execute(visit + "('d','t','l1','guest',NULL,'x','desk',NULL,'x','x')");
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM visitor_visits"), "4");
}

TEST(ReadingRoomVisitorsMigrations, UnprotectedLibrarianRolesGainTheVisitorAndReadingRoomKeys) {
    auto db = migratedThrough("2026_08_20_999999");
    const std::vector<std::tuple<std::string, std::string, std::string, sqlite::Value, int>> roles = {
        {"lib", "t1", "Librarian", R"(["members.view","visitors.view"])", 0},
        {"lib-other-org", "t2", "Librarian", sqlite::Value(), 0},
        {"lib-protected", "t3", "Librarian", R"(["members.view"])", 1},
        {"senior", "t1", "Senior Librarian", R"(["members.view"])", 0},
        {"lower-case", "t4", "librarian", "[]", 0},
        {"unreadable", "t5", "Librarian", "not json", 0},
        {"not-a-list", "t6", "Librarian", R"({"visitors.view":true})", 0},
    };
    for (const auto& [id, tenant, name, permissions, isProtected] : roles) {
        insertRole(db, id, tenant, name, permissions, isProtected);
    }
    runMigration(db, kVisitorManager);
    runMigration(db, kReadingRoom);

    const std::string visitorKeys =
        R"("menu.visitor_manager.view","menu.visitor_reports.view","visitors.view","visitors.entry.record",)"
        R"("visitors.exit.record","visitors.reports.view")";
    const std::string roomKeys =
        R"("menu.reading_room.view","reading_rooms.view","reading_rooms.reservations.manage",)"
        R"("reading_rooms.check_in_out")";
    const std::string onlyNewKeys = "[" + visitorKeys + "," + roomKeys + "]";
    const std::map<std::string, std::string> expected = {
        {"lib",
         R"(["members.view","visitors.view","menu.visitor_manager.view","menu.visitor_reports.view",)"
         R"("visitors.entry.record","visitors.exit.record","visitors.reports.view",)" +
             roomKeys + "]"},
        {"lib-other-org", onlyNewKeys},
        {"lib-protected", R"(["members.view"])"},
        {"senior", R"(["members.view"])"},
        {"lower-case", "[]"},
        {"unreadable", onlyNewKeys},
        {"not-a-list", onlyNewKeys},
    };
    EXPECT_EQ(permissionsByRole(db), expected);
}

TEST(ReadingRoomVisitorsMigrations, RunningTheStepsAgainChangesNothing) {
    auto db = migratedThrough("2026_08_20_999999");
    insertRole(db, "lib", "t", "Librarian", R"(["members.view"])", 0);
    for (const auto& id : kGroup) runMigration(db, id);
    db.execute("INSERT INTO reading_room_settings (id, tenant_id, library_id, in_house_allocation_required, "
               "created_at, updated_at) VALUES ('s', 't', 'l', 1, 'x', 'x')");

    const std::string schemaBefore = schemaText(db);
    const auto permissionsBefore = permissionsByRole(db);
    for (const auto& id : kGroup) runMigration(db, id);
    EXPECT_EQ(schemaText(db), schemaBefore);
    EXPECT_EQ(permissionsByRole(db), permissionsBefore);
    EXPECT_EQ(textOf(db, "SELECT in_house_allocation_required FROM reading_room_settings"), "1");
}

TEST(ReadingRoomVisitorsMigrations, AllocationPolicyStartsOffForLibrariesThatAlreadyHaveSettings) {
    auto db = migratedThrough(kInHouseLending);
    ASSERT_EQ(db.columnNames("reading_room_settings").back(), "updated_at");
    db.execute("INSERT INTO reading_room_settings (id, tenant_id, library_id, slot_minutes, created_at, updated_at) "
               "VALUES ('s1', 't', 'l1', 30, 'x', 'x'), ('s2', 't', 'l2', 45, 'x', 'x')");
    runMigration(db, kAllocationPolicy);
    EXPECT_EQ(textOf(db, "SELECT json_group_array(json_array(id, slot_minutes, in_house_allocation_required)) "
                         "FROM reading_room_settings"),
              R"([["s1",30,0],["s2",45,0]])");
    // Every later row is required to carry a value.
    EXPECT_EQ(textOf(db, "SELECT \"notnull\" FROM pragma_table_info('reading_room_settings') "
                         "WHERE name = 'in_house_allocation_required'"),
              "1");
}

TEST(ReadingRoomVisitorsMigrations, TheVisitTallyCountsExistingVisitsAndFollowsEveryWrite) {
    constexpr const char* kTotals = "2026_12_20_000300_visitor_register_totals";
    auto db = migratedThrough("2026_12_19_000300_visitor_register_count_index");
    const auto visit = [&](const std::string& id, const std::string& library, const std::string& type,
                           const std::string& purpose, const char* deleted) {
        db.execute("INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, purpose, entered_at, "
                   "entry_method, deleted_at, created_at, updated_at) VALUES (?, 't', ?, ?, ?, 'x', 'manual', ?, 'x', 'x')",
                   {id, library, type, purpose, deleted ? sqlite::Value(std::string(deleted)) : sqlite::Value()});
    };
    visit("a", "l1", "member", "study", nullptr);
    visit("b", "l1", "member", "study", nullptr);
    visit("c", "l1", "guest", "other", nullptr);
    visit("d", "l1", "guest", "other", "2026-01-01");
    visit("e", "l2", "member", "study", nullptr);
    runMigration(db, kTotals);
    const auto tally = [&] {
        return textOf(db, "SELECT group_concat(k, ' ') FROM (SELECT library_id || '/' || visitor_type || '/' || purpose "
                          "|| '=' || visits AS k FROM visitor_visit_tally WHERE visits <> 0 ORDER BY 1)");
    };
    // What counting the live rows gives, in the tally's form.
    const auto counted = [&] {
        return textOf(db, "SELECT group_concat(k, ' ') FROM (SELECT library_id || '/' || visitor_type || '/' || purpose "
                          "|| '=' || COUNT(*) AS k FROM visitor_visits WHERE deleted_at IS NULL GROUP BY library_id, "
                          "visitor_type, purpose ORDER BY 1)");
    };
    EXPECT_EQ(tally(), "l1/guest/other=1 l1/member/study=2 l2/member/study=1");

    const std::vector<std::pair<const char*, std::string>> writes = {
        {"a new visit", "INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, purpose, entered_at, "
                        "entry_method, created_at, updated_at) VALUES ('f', 't', 'l2', 'guest', 'reading', 'x', "
                        "'manual', 'x', 'x')"},
        {"a deletion", "UPDATE visitor_visits SET deleted_at = '2026-02-01' WHERE id = 'a'"},
        {"a restored visit", "UPDATE visitor_visits SET deleted_at = NULL WHERE id = 'd'"},
        {"a new purpose", "UPDATE visitor_visits SET purpose = 'reading' WHERE id = 'b'"},
        {"another library", "UPDATE visitor_visits SET library_id = 'l2' WHERE id = 'c'"},
        {"an exit changes no key", "UPDATE visitor_visits SET exited_at = 'y' WHERE id = 'e'"},
        {"a deleted visit edited", "UPDATE visitor_visits SET purpose = 'study', deleted_at = '2026-03-01' "
                                   "WHERE id = 'a'"},
        {"rows removed", "DELETE FROM visitor_visits WHERE id IN ('b', 'a')"},
    };
    for (const auto& [label, sql] : writes) {
        db.execute(sql);
        EXPECT_EQ(tally(), counted()) << label;
    }
    EXPECT_EQ(tally(), "l1/guest/other=1 l2/guest/other=1 l2/guest/reading=1 l2/member/study=1");

    const std::string schemaBefore = schemaText(db);
    runMigration(db, kTotals);
    EXPECT_EQ(schemaText(db), schemaBefore);
    EXPECT_EQ(tally(), counted());
    EXPECT_EQ(indexShape(db, "visitor_visit_scope_member_live"),
              "visitor_visits(tenant_id, library_id, member_id, deleted_at)");
    EXPECT_EQ(indexShape(db, "visitor_visit_scope_guest_text"),
              "visitor_visits(tenant_id, library_id, deleted_at, guest_name, guest_phone, member_id, entered_at, "
              "visitor_type, purpose, exited_at) partial");
}

TEST(ReadingRoomVisitorsMigrations, TheMemberTallyCountsExistingVisitsAndFollowsEveryWrite) {
    constexpr const char* kMemberTally = "2026_12_20_000400_visitor_member_tally";
    auto db = migratedThrough("2026_12_20_000300_visitor_register_totals");
    db.execute("CREATE TABLE IF NOT EXISTS members (id TEXT PRIMARY KEY, tenant_id TEXT, full_name TEXT, "
               "library_card_number TEXT)");
    const auto visit = [&](const std::string& id, const std::string& library, const char* member, const char* deleted) {
        db.execute("INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, member_id, purpose, entered_at, "
                   "entry_method, deleted_at, created_at, updated_at) VALUES (?, 't', ?, ?, ?, 'other', 'x', 'manual', ?, "
                   "'x', 'x')",
                   {id, library, std::string(member ? "member" : "guest"),
                    member ? sqlite::Value(std::string(member)) : sqlite::Value(),
                    deleted ? sqlite::Value(std::string(deleted)) : sqlite::Value()});
    };
    visit("a", "l1", "m1", nullptr);
    visit("b", "l1", "m1", nullptr);
    visit("c", "l1", nullptr, nullptr);
    visit("d", "l1", "m2", "2026-01-01");
    visit("e", "l2", "m1", nullptr);
    runMigration(db, kMemberTally);
    const auto tally = [&] {
        return textOf(db, "SELECT group_concat(k, ' ') FROM (SELECT library_id || '/' || member_id || '=' || visits AS k "
                          "FROM visitor_member_visit_tally WHERE visits <> 0 ORDER BY 1)");
    };
    const auto counted = [&] {
        return textOf(db, "SELECT group_concat(k, ' ') FROM (SELECT library_id || '/' || member_id || '=' || COUNT(*) "
                          "AS k FROM visitor_visits WHERE deleted_at IS NULL AND member_id IS NOT NULL GROUP BY "
                          "library_id, member_id ORDER BY 1)");
    };
    EXPECT_EQ(tally(), "l1/m1=2 l2/m1=1");

    const std::vector<std::pair<const char*, std::string>> writes = {
        {"a new visit", "INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, member_id, purpose, "
                        "entered_at, entry_method, created_at, updated_at) VALUES ('f', 't', 'l2', 'member', 'm2', "
                        "'other', 'x', 'manual', 'x', 'x')"},
        {"a deletion", "UPDATE visitor_visits SET deleted_at = '2026-02-01' WHERE id = 'a'"},
        {"a restored visit", "UPDATE visitor_visits SET deleted_at = NULL WHERE id = 'd'"},
        {"another member", "UPDATE visitor_visits SET member_id = 'm3' WHERE id = 'b'"},
        {"a guest visit given a member", "UPDATE visitor_visits SET member_id = 'm3' WHERE id = 'c'"},
        {"a member visit losing it", "UPDATE visitor_visits SET member_id = NULL WHERE id = 'e'"},
        {"another library", "UPDATE visitor_visits SET library_id = 'l2' WHERE id = 'd'"},
        {"an exit changes no key", "UPDATE visitor_visits SET exited_at = 'y' WHERE id = 'f'"},
        {"rows removed", "DELETE FROM visitor_visits WHERE id IN ('b', 'a')"},
    };
    for (const auto& [label, sql] : writes) {
        db.execute(sql);
        EXPECT_EQ(tally(), counted()) << label;
    }
    EXPECT_EQ(tally(), "l1/m3=1 l2/m2=2");

    const std::string schemaBefore = schemaText(db);
    runMigration(db, kMemberTally);
    EXPECT_EQ(schemaText(db), schemaBefore);
    EXPECT_EQ(indexShape(db, "idx_members_tenant_name_card"),
              "members(tenant_id, full_name, library_card_number, id)");
}

TEST(ReadingRoomVisitorsMigrations, StepsThatNeedAMissingTableAreSkipped) {
    auto db = Connection::openInMemory();
    runMigration(db, kCreatedOrder);
    runMigration(db, kAllocationPolicy);
    // No staff roles table yet: the tables are made and the grant is skipped.
    runMigration(db, kVisitorManager);
    runMigration(db, kReadingRoom);
    EXPECT_TRUE(db.tableExists("visitor_visits"));
    EXPECT_TRUE(db.tableExists("reading_room_sessions"));
    EXPECT_FALSE(db.tableExists("staff_roles"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::migrations
