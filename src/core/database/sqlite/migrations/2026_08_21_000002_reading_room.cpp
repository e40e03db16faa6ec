#include "core/database/sqlite/migrations/librarian_permission_grant.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Reading rooms of a library with their tables, seats and closed days, the per-library booking
// policy, reservations and the sessions of members sitting in a room. A seat (or a seatless
// table) and a member each hold at most one open session per library: the store writes
// open_position_key and open_member_key while the session is open and clears them at its end.
constexpr std::string_view kReadingRoomStatements[] = {
    R"(CREATE TABLE IF NOT EXISTS reading_room_settings (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    reservations_enabled INTEGER NOT NULL DEFAULT 1,
    slot_minutes INTEGER NOT NULL DEFAULT 60,
    minimum_minutes INTEGER NOT NULL DEFAULT 60,
    maximum_minutes INTEGER NOT NULL DEFAULT 240,
    advance_booking_days INTEGER NOT NULL DEFAULT 7,
    same_day_booking INTEGER NOT NULL DEFAULT 1,
    cancellation_deadline_minutes INTEGER NOT NULL DEFAULT 30,
    check_in_grace_minutes INTEGER NOT NULL DEFAULT 15,
    maximum_active_reservations INTEGER NOT NULL DEFAULT 3,
    member_cancellation_allowed INTEGER NOT NULL DEFAULT 1,
    auto_no_show INTEGER NOT NULL DEFAULT 1,
    paid_usage_enabled INTEGER NOT NULL DEFAULT 0,
    default_hourly_rate REAL NOT NULL DEFAULT 0,
    payment_required_before_confirmation INTEGER NOT NULL DEFAULT 0,
    associate_visitor_visit INTEGER NOT NULL DEFAULT 1,
    create_visitor_visit INTEGER NOT NULL DEFAULT 0,
    updated_by TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    UNIQUE(tenant_id, library_id)
))",

    R"(CREATE TABLE IF NOT EXISTS reading_rooms (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    name TEXT NOT NULL,
    description TEXT,
    is_active INTEGER NOT NULL DEFAULT 1,
    reservations_enabled INTEGER NOT NULL DEFAULT 1,
    opens_at TEXT NOT NULL DEFAULT '08:00',
    closes_at TEXT NOT NULL DEFAULT '20:00',
    reservation_mode TEXT NOT NULL DEFAULT 'seat',
    hourly_rate REAL,
    operating_hours_json TEXT,
    created_by TEXT,
    updated_by TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))",
    "CREATE INDEX IF NOT EXISTS reading_room_scope_active ON reading_rooms(tenant_id, library_id, is_active, name)",

    R"(CREATE TABLE IF NOT EXISTS reading_room_tables (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    room_id TEXT NOT NULL,
    identifier TEXT NOT NULL,
    name TEXT,
    reservation_mode TEXT NOT NULL DEFAULT 'inherit',
    is_active INTEGER NOT NULL DEFAULT 1,
    maintenance INTEGER NOT NULL DEFAULT 0,
    hourly_rate REAL,
    display_order INTEGER NOT NULL DEFAULT 0,
    created_by TEXT,
    updated_by TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))",
    "CREATE UNIQUE INDEX IF NOT EXISTS reading_room_table_identifier ON reading_room_tables(room_id, identifier)",
    "CREATE INDEX IF NOT EXISTS reading_room_table_scope "
    "ON reading_room_tables(tenant_id, library_id, room_id, is_active, maintenance)",

    R"(CREATE TABLE IF NOT EXISTS reading_room_seats (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    room_id TEXT NOT NULL,
    table_id TEXT NOT NULL,
    identifier TEXT NOT NULL,
    is_active INTEGER NOT NULL DEFAULT 1,
    maintenance INTEGER NOT NULL DEFAULT 0,
    hourly_rate REAL,
    display_order INTEGER NOT NULL DEFAULT 0,
    created_by TEXT,
    updated_by TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))",
    "CREATE UNIQUE INDEX IF NOT EXISTS reading_room_seat_identifier ON reading_room_seats(table_id, identifier)",
    "CREATE INDEX IF NOT EXISTS reading_room_seat_scope "
    "ON reading_room_seats(tenant_id, library_id, table_id, is_active, maintenance)",

    R"(CREATE TABLE IF NOT EXISTS reading_room_closures (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    room_id TEXT NOT NULL,
    closed_date TEXT NOT NULL,
    reason TEXT,
    created_by TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))",
    "CREATE UNIQUE INDEX IF NOT EXISTS reading_room_closure_unique ON reading_room_closures(room_id, closed_date)",
    "CREATE INDEX IF NOT EXISTS reading_room_closure_scope_date "
    "ON reading_room_closures(tenant_id, library_id, closed_date)",

    R"(CREATE TABLE IF NOT EXISTS reading_room_reservations (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    room_id TEXT NOT NULL,
    table_id TEXT NOT NULL,
    seat_id TEXT,
    member_id TEXT NOT NULL,
    starts_at TEXT NOT NULL,
    ends_at TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'confirmed',
    payment_status TEXT NOT NULL DEFAULT 'not_required',
    hourly_rate REAL NOT NULL DEFAULT 0,
    total_amount REAL NOT NULL DEFAULT 0,
    currency TEXT NOT NULL DEFAULT 'INR',
    invoice_id TEXT,
    source TEXT NOT NULL DEFAULT 'staff',
    cancellation_reason TEXT,
    created_by TEXT,
    updated_by TEXT,
    cancelled_by TEXT,
    cancelled_at TEXT,
    checked_in_at TEXT,
    checked_out_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))",
    "CREATE INDEX IF NOT EXISTS reading_room_reservation_scope_window "
    "ON reading_room_reservations(tenant_id, library_id, starts_at, ends_at)",
    "CREATE INDEX IF NOT EXISTS reading_room_reservation_position_window "
    "ON reading_room_reservations(table_id, seat_id, status, starts_at, ends_at)",
    "CREATE INDEX IF NOT EXISTS reading_room_reservation_member_status "
    "ON reading_room_reservations(member_id, status, starts_at)",

    R"(CREATE TABLE IF NOT EXISTS reading_room_sessions (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    room_id TEXT NOT NULL,
    table_id TEXT NOT NULL,
    seat_id TEXT,
    member_id TEXT NOT NULL,
    reservation_id TEXT,
    visitor_visit_id TEXT,
    started_at TEXT NOT NULL,
    ended_at TEXT,
    status TEXT NOT NULL DEFAULT 'checked_in',
    hourly_rate REAL NOT NULL DEFAULT 0,
    total_amount REAL NOT NULL DEFAULT 0,
    payment_status TEXT NOT NULL DEFAULT 'not_required',
    created_by TEXT,
    ended_by TEXT,
    open_position_key TEXT,
    open_member_key TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))",
    "CREATE UNIQUE INDEX IF NOT EXISTS reading_room_session_one_position ON reading_room_sessions(open_position_key) "
    "WHERE open_position_key IS NOT NULL",
    "CREATE UNIQUE INDEX IF NOT EXISTS reading_room_session_one_member ON reading_room_sessions(open_member_key) "
    "WHERE open_member_key IS NOT NULL",
    "CREATE INDEX IF NOT EXISTS reading_room_session_scope_open "
    "ON reading_room_sessions(tenant_id, library_id, ended_at, started_at)",
};

class ReadingRoomMigration final : public SqliteMigration {
public:
    ReadingRoomMigration()
        : SqliteMigration("2026_08_21_000002_reading_room",
                          "Add library-scoped Reading Room configuration, reservations, sessions, and permissions") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        for (auto statement : kReadingRoomStatements) executor.execute(statement);
        grantLibrarianPermissionKeys(executor, {"menu.reading_room.view", "reading_rooms.view",
                                                "reading_rooms.reservations.manage", "reading_rooms.check_in_out"});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(ReadingRoomMigration)

}  // namespace shelvora::migrations
