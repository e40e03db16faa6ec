// The reading-room desk's live picture (ReadingRoomModule): the library's occupancy with every
// position's state, and the reading-room context of members found at the desk.
#include <algorithm>
#include <chrono>
#include <set>

#include "core/database/sqlite/modules/members/member_values.h"
#include "core/database/sqlite/modules/reading_room/reading_room_hours.h"
#include "core/database/sqlite/modules/reading_room/reading_room_occupancy.h"
#include "core/database/sqlite/modules/reading_room/reading_room_records.h"
#include "core/database/sqlite/modules/reading_room/reading_room_reservation_rows.h"
#include "core/database/sqlite/modules/reading_room_module.h"
#include "core/database/sqlite/modules/visitors/visitor_rows.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"

namespace shelvora {
namespace {

using Json = ReadingRoomModule::Json;
namespace rr = reading_room;

constexpr int kUpcomingShown = 6;

long long dashboardCount(sqlite::Connection& db, const std::string& sql, const sqlite::Params& params) {
    return db.queryValue(sql, params)->toJson().get<long long>();
}

// Every member's first attendance of the rows (oldest first): a member already placed keeps theirs.
void takeFirstAttendance(Json& contexts, const std::vector<Json>& rows, const char* source) {
    for (const auto& row : rows) {
        Json& context = contexts[visitors::textOf(row, "member_id")];
        if (!context["active_session"].empty()) continue;
        Json active = row;
        active["attendance_source"] = source;
        context["active_session"] = std::move(active);
    }
}

}  // namespace

Json ReadingRoomModule::getReadingRoomDashboardData(const std::string& tenantId, const std::string& libraryId) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    expireNoShows(tenantId, libraryId);
    return _database.withConnection([&](sqlite::Connection& db) {
        const auto now = _database.clock().now();
        const std::string nowText = formatUtcIsoTimeMillis(now);
        const rr::RoomClock clock = rr::RoomClock::ofOrganization(db);
        const auto midnight = clock.at(clock.dateOf(now), 0);
        const sqlite::Params scope{tenantId, libraryId};

        const long long occupied = dashboardCount(
            db, "SELECT COUNT(*) FROM reading_room_sessions WHERE tenant_id = ? AND library_id = ? AND ended_at IS NULL",
            scope);
        const long long current = dashboardCount(
            db,
            "SELECT COUNT(*) FROM reading_room_reservations WHERE tenant_id = ? AND library_id = ? AND status IN "
            "('pending', 'confirmed') AND starts_at <= ? AND ends_at > ?",
            {tenantId, libraryId, nowText, nowText});
        const long long reservedToday = dashboardCount(
            db,
            "SELECT COUNT(*) FROM reading_room_reservations WHERE tenant_id = ? AND library_id = ? AND status IN "
            "('pending', 'confirmed', 'checked_in') AND starts_at >= ? AND starts_at < ?",
            {tenantId, libraryId, formatUtcIsoTimeMillis(midnight),
             formatUtcIsoTimeMillis(midnight + std::chrono::seconds(86400))});
        const std::vector<Json> upcoming = rr::reservationRows(
            db, "rr.tenant_id = ? AND rr.library_id = ? AND rr.status IN ('pending', 'confirmed') AND rr.starts_at >= ?",
            {tenantId, libraryId, nowText, kUpcomingShown, 0}, "ORDER BY rr.created_at DESC, rr.id DESC LIMIT ? OFFSET ?");
        std::vector<Json> rooms = rr::libraryRoomRows(db, tenantId, libraryId);
        long long capacity = 0;
        std::vector<Json> positions =
            rr::positionRecords(rooms, rr::readPositionHolders(db, tenantId, libraryId, nowText), true, capacity);
        // Sessions at positions that are not counted (a seat put under maintenance while occupied)
        // can make the occupied figure larger than the capacity.
        const long long available = std::clamp(capacity - occupied - current, 0LL, capacity);
        return Json{{"capacity", capacity},
                    {"occupied", occupied},
                    {"available", available},
                    {"reservedToday", reservedToday},
                    {"upcoming", Json(upcoming)},
                    {"positions", Json(std::move(positions))},
                    {"rooms", Json(std::move(rooms))}};
    });
}

Json ReadingRoomModule::getReadingRoomMemberContexts(const std::string& tenantId, const std::string& libraryId,
                                                     const std::vector<std::string>& memberIds) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto& id : memberIds) {
        if (!id.empty() && seen.insert(id).second) ids.push_back(id);
    }
    Json contexts = Json::object();
    if (ids.empty()) return contexts;
    expireNoShows(tenantId, libraryId);
    for (const auto& id : ids) contexts[id] = Json{{"active_session", Json::object()}, {"current_reservation", Json::object()}};
    return _database.withConnection([&](sqlite::Connection& db) {
        const std::string nowText = formatUtcIsoTimeMillis(_database.clock().now());
        // Open records are found through their open keys, one index probe per member.
        sqlite::Params openKeys;
        for (const auto& id : ids) openKeys.emplace_back(visitors::openMemberKey(tenantId, libraryId, id));
        const std::string keyMarks = members::placeholders(ids.size());
        takeFirstAttendance(
            contexts,
            db.query("SELECT ss.id, ss.member_id, ss.started_at, r.name AS room_name, t.identifier AS table_identifier, "
                     "st.identifier AS seat_identifier FROM reading_room_sessions ss LEFT JOIN reading_rooms r ON r.id = "
                     "ss.room_id LEFT JOIN reading_room_tables t ON t.id = ss.table_id LEFT JOIN reading_room_seats st "
                     "ON st.id = ss.seat_id WHERE ss.open_member_key IN (" + keyMarks +
                         ") AND ss.ended_at IS NULL ORDER BY ss.started_at, ss.id",
                     openKeys),
            "reading_room");
        takeFirstAttendance(contexts,
                            db.query("SELECT id, member_id, entered_at AS started_at FROM visitor_visits WHERE "
                                     "open_member_key IN (" + keyMarks +
                                         ") AND exited_at IS NULL AND deleted_at IS NULL ORDER BY entered_at, id",
                                     openKeys),
                            "visitor");
        sqlite::Params reservationParams{tenantId, libraryId, nowText, nowText};
        reservationParams.insert(reservationParams.end(), ids.begin(), ids.end());
        for (const auto& reservation :
             rr::reservationRows(db,
                                 "rr.tenant_id = ? AND rr.library_id = ? AND rr.status IN ('pending', 'confirmed') AND "
                                 "rr.starts_at <= ? AND rr.ends_at > ? AND rr.member_id IN (" + keyMarks + ")",
                                 reservationParams, "ORDER BY rr.starts_at, rr.id")) {
            Json& context = contexts[visitors::textOf(reservation, "member_id")];
            if (!context["current_reservation"].empty()) continue;
            context["current_reservation"] = Json{{"id", reservation["id"]},
                                                  {"member_id", reservation["member_id"]},
                                                  {"payment_status", reservation["payment_status"]},
                                                  {"starts_at", reservation["starts_at"]},
                                                  {"ends_at", reservation["ends_at"]}};
        }
        return contexts;
    });
}

}  // namespace shelvora
