#include "core/database/sqlite/modules/reading_room/reading_room_positions.h"

#include "core/database/sqlite/modules/reading_room/reading_room_values.h"

namespace shelvora::reading_room {
namespace {

using Json = nlohmann::ordered_json;

std::string positionText(const Json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : "";
}

// The room's active tables that are not in maintenance: a sub-select both reads share.
constexpr const char* kRoomTables =
    "SELECT id FROM reading_room_tables WHERE tenant_id = ? AND library_id = ? AND room_id = ? "
    "AND is_active = 1 AND maintenance = 0";

}  // namespace

RoomPositions RoomPositions::read(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId,
                                  const Json& room, const Json& settings, const std::string& from,
                                  const std::string& to) {
    RoomPositions positions;
    const std::string roomId = positionText(room, "id");
    const bool paid = readFlag(settings.contains("paid_usage_enabled") ? settings["paid_usage_enabled"] : Json(),
                               false);
    const long long baseRate =
        readStoredRateMinor(room.value("hourly_rate", Json()))
            .value_or(readStoredRateMinor(settings.value("default_hourly_rate", Json())).value_or(0));
    const std::string roomMode = positionText(room, "reservation_mode");

    std::map<std::string, std::vector<Json>> seatsByTable;
    for (auto& seat : db.query(std::string("SELECT id, table_id, identifier, hourly_rate FROM reading_room_seats "
                                           "WHERE table_id IN (") +
                                   kRoomTables +
                                   ") AND is_active = 1 AND maintenance = 0 ORDER BY display_order, identifier",
                               {tenantId, libraryId, roomId})) {
        seatsByTable[positionText(seat, "table_id")].push_back(std::move(seat));
    }
    for (const auto& table :
         db.query("SELECT id, identifier, reservation_mode, hourly_rate FROM reading_room_tables WHERE tenant_id = ? "
                  "AND library_id = ? AND room_id = ? AND is_active = 1 AND maintenance = 0 "
                  "ORDER BY display_order, identifier",
                  {tenantId, libraryId, roomId})) {
        const std::string tableId = positionText(table, "id");
        std::string mode = positionText(table, "reservation_mode");
        if (mode == "inherit") mode = roomMode;
        const long long tableRate = readStoredRateMinor(table["hourly_rate"]).value_or(baseRate);
        if (mode == "seat") {
            for (const auto& seat : seatsByTable[tableId]) {
                const long long rate = readStoredRateMinor(seat["hourly_rate"]).value_or(tableRate);
                positions._candidates.push_back(
                    {tableId, positionText(table, "identifier"), positionText(seat, "id"), positionText(seat, "identifier"),
                     paid ? rate : 0});
            }
        } else {
            positions._candidates.push_back({tableId, positionText(table, "identifier"), "", "", paid ? tableRate : 0});
        }
    }

    for (const auto& held : db.query(std::string("SELECT table_id, seat_id, starts_at, ends_at FROM "
                                                 "reading_room_reservations WHERE table_id IN (") +
                                         kRoomTables +
                                         ") AND status IN ('pending', 'confirmed', 'checked_in') "
                                         "AND starts_at < ? AND ends_at > ?",
                                     {tenantId, libraryId, roomId, to, from})) {
        positions._holdsByTable[positionText(held, "table_id")].push_back(
            {positionText(held, "seat_id"), positionText(held, "starts_at"), positionText(held, "ends_at"), false});
    }
    for (const auto& session : db.query(std::string("SELECT table_id, seat_id FROM reading_room_sessions WHERE "
                                                    "tenant_id = ? AND library_id = ? AND ended_at IS NULL AND "
                                                    "table_id IN (") +
                                            kRoomTables + ")",
                                        {tenantId, libraryId, tenantId, libraryId, roomId})) {
        positions._holdsByTable[positionText(session, "table_id")].push_back({positionText(session, "seat_id"), "", "", true});
    }
    return positions;
}

bool RoomPositions::taken(const Candidate& candidate, const std::string& start, const std::string& end) const {
    const auto holds = _holdsByTable.find(candidate.tableId);
    if (holds == _holdsByTable.end()) return false;
    for (const auto& hold : holds->second) {
        // A whole table is held by anything at any of its seats; a seat only by its own.
        if (!candidate.seatId.empty() && hold.seatId != candidate.seatId) continue;
        if (hold.open || (hold.startsAt < end && hold.endsAt > start)) return true;
    }
    return false;
}

std::vector<Json> RoomPositions::freeDuring(const std::string& start, const std::string& end,
                                            long long minutes) const {
    std::vector<Json> free;
    for (const auto& candidate : _candidates) {
        if (taken(candidate, start, end)) continue;
        free.push_back(Json{{"tableId", candidate.tableId},
                            {"table", candidate.table},
                            {"seatId", candidate.seatId},
                            {"seat", candidate.seat},
                            {"reservationMode", candidate.seatId.empty() ? "table" : "seat"},
                            {"hourlyRate", minorToAmount(candidate.hourlyMinor)},
                            {"totalAmount", minorToAmount(stayAmountMinor(minutes, candidate.hourlyMinor))}});
    }
    return free;
}

}  // namespace shelvora::reading_room
