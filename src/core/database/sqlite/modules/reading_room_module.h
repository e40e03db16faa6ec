#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

class SqliteDatabase;

// One page of a library's reservations; empty texts filter nothing. `period`: "today", "tomorrow"
// (organization days) or "upcoming" (not started yet).
struct ReservationRowsQuery {
    int limit = 25;
    int offset = 0;
    std::string memberSearch;
    std::string period;
    std::string roomId;
    std::string status;
};

// The reading-room data of local mode (db.readingRooms()): the settings of a library, its rooms with
// their tables, seats and closed dates, and which positions are free when. Every operation checks
// the actor's access to the library first; the actor is the session's. Records of another
// organization or library are never read or changed: their ids are not found. Changes are audited
// in the same transaction and raise the change counter. Refusals throw StateError (or
// std::invalid_argument for malformed input) with the sentence the desk shows.
class ReadingRoomModule {
public:
    using Json = nlohmann::ordered_json;

    explicit ReadingRoomModule(SqliteDatabase& database);

    // The built-in defaults with the library's stored row laid over them.
    Json getReadingRoomSettingsData(const std::string& tenantId, const std::string& libraryId);
    // Only the setting keys are taken (any other key is refused before any SQL); flags are stored
    // 1/0, counts are whole numbers >= 0, the hourly rate a decimal >= 0 with at most two places.
    // Returns the saved row.
    Json saveReadingRoomSettingsData(const std::string& tenantId, const std::string& libraryId, const Json& values);

    // Every room of the library by name, each with "tables" (by display order, then identifier), each
    // table with "seats" in the same order; inactive and maintenance records included.
    std::vector<Json> getReadingRoomRows(const std::string& tenantId, const std::string& libraryId);
    // Creates a room (no "id"), or updates or creates the one with the given id. Opening and closing
    // times are HH:MM, the opening first; "operating_hours" (or its stored text
    // "operating_hours_json") are the weekly hours, and a save without either clears them.
    Json saveReadingRoomData(const std::string& tenantId, const std::string& libraryId, const Json& values);
    // A table of one of the library's rooms ("room_id"); its identifier is unique in the room. With
    // the key "seat_count" the table then has that many seats (see the .cpp), in one transaction.
    Json saveReadingRoomTableData(const std::string& tenantId, const std::string& libraryId, const Json& values);
    // A seat of one of the library's tables ("table_id"); its identifier is unique at the table.
    Json saveReadingRoomSeatData(const std::string& tenantId, const std::string& libraryId, const Json& values);

    // The library's closed dates by date, then room.
    std::vector<Json> getReadingRoomClosureRows(const std::string& tenantId, const std::string& libraryId);
    // One closed date ("closed_date", "YYYY-MM-DD") of a room ("room_id"), with its "reason"; a second
    // closure of the same room and date updates the first.
    Json saveReadingRoomClosureData(const std::string& tenantId, const std::string& libraryId, const Json& values);
    // An id that is not a closure of the library is no error.
    void deleteReadingRoomClosureData(const std::string& tenantId, const std::string& libraryId,
                                      const std::string& closureId);

    // The start times the room offers on the date ("YYYY-MM-DD") for a stay of `durationMinutes`,
    // each with its free positions and their prices. A room that offers nothing answers "closed"
    // with the reason; a malformed date or length throws std::invalid_argument.
    Json getReadingRoomAvailabilityData(const std::string& tenantId, const std::string& libraryId,
                                        const std::string& roomId, int durationMinutes, const std::string& date);

    // Books a position ("member_id", "room_id", "table_id", "seat_id", "starts_at", "ends_at", optional
    // "hourly_rate" and "currency") after the policy checks; a priced booking raises its invoice in the
    // same transaction. Returns the reservation row.
    Json createReadingRoomReservationData(const std::string& tenantId, const std::string& libraryId,
                                          const Json& values);
    // Only a reservation that awaits check-in; its invoice is left as it is.
    Json cancelReadingRoomReservationData(const std::string& tenantId, const std::string& libraryId,
                                          const std::string& reservationId, const std::string& reason);
    // Turns overdue reservations into no-shows first. {"items", "pagination": {page, perPage, total,
    // lastPage}}; each row's payment status follows its invoice.
    Json getReadingRoomReservationRows(const std::string& tenantId, const std::string& libraryId,
                                       const ReservationRowsQuery& query);

    // Seats the member of a reservation that awaits check-in; with `ensureVisit` the member's open
    // visit is linked, or one is opened. {"reservation", "session"}.
    Json checkInReadingRoomData(const std::string& tenantId, const std::string& libraryId,
                                const std::string& reservationId, bool ensureVisit);
    // A walk-in ("member_id", "room_id", "table_id", "seat_id", "ensure_visitor_visit") at a free
    // position of an open room. Returns the session.
    Json checkInReadingRoomMemberData(const std::string& tenantId, const std::string& libraryId, const Json& values);
    // Ends an open session unless an in-house item is still attached to it; the visit stays open.
    Json checkOutReadingRoomData(const std::string& tenantId, const std::string& libraryId,
                                 const std::string& sessionId);
    // The library's open sessions, longest seated first (no-shows are expired first).
    std::vector<Json> getActiveReadingRoomSessionRows(const std::string& tenantId, const std::string& libraryId);

    // The desk's live picture (overdue reservations are expired first): "capacity" (usable positions),
    // "occupied" (open sessions), "available" (within 0 and the capacity), "reservedToday" (the
    // organization's day), "upcoming" (the 6 newest reservations still to start), "positions" (each
    // position's state and holder) and "rooms".
    Json getReadingRoomDashboardData(const std::string& tenantId, const std::string& libraryId);
    // For each distinct non-empty member id, in the order given: {"active_session",
    // "current_reservation"}, each empty or a map. A seat in the reading room is the session
    // ("attendance_source" "reading_room"), else an open visit ("visitor").
    Json getReadingRoomMemberContexts(const std::string& tenantId, const std::string& libraryId,
                                      const std::vector<std::string>& memberIds);

    // The in-house lending view's picture: {"dashboard": {"positions"}} (states without holders),
    // "rooms" (id, name, is_active, reservation_mode) and "settings" (the allocation policy and paid
    // use, as booleans). No-shows are not expired here.
    Json getReadingRoomInHouseWorkspaceData(const std::string& tenantId, const std::string& libraryId);
    // The library's items out, oldest first, each with "member_name", "member_visible_id",
    // "item_title" and "cover_url".
    std::vector<Json> getReadingRoomInHouseLoanRows(const std::string& tenantId, const std::string& libraryId);
    // Lends the copy a scanned identifier names to the member of an open session or an open visit
    // (`attendanceId`); with the allocation policy on, a member on a visit must be seated too.
    // Returns the loan row.
    Json assignReadingRoomInHouseLoanData(const std::string& tenantId, const std::string& libraryId,
                                          const std::string& attendanceId, const std::string& identifier);
    // Receives an item that is still out. Returns the loan row.
    Json returnReadingRoomInHouseLoanData(const std::string& tenantId, const std::string& libraryId,
                                          const std::string& loanId);

private:
    // Reservations still awaiting check-in after their grace period become no-shows, each in its own
    // transaction with its pending invoice cancelled (unless something was paid on it).
    void expireNoShows(const std::string& tenantId, const std::string& libraryId);

    SqliteDatabase& _database;
};

}  // namespace shelvora
