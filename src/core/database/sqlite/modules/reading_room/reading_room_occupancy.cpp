#include "core/database/sqlite/modules/reading_room/reading_room_occupancy.h"

#include "core/database/sqlite/modules/reading_room/reading_room_reservation_rows.h"
#include "core/database/sqlite/modules/reading_room/reading_room_values.h"

namespace shelvora::reading_room {
namespace {

using Json = nlohmann::ordered_json;

std::string occupancyText(const Json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : "";
}

Json occupancyValue(const Json* row, const char* key) {
    if (!row) return nullptr;
    const auto it = row->find(key);
    return it == row->end() ? Json(nullptr) : *it;
}

const Json* heldAt(const std::map<std::string, Json>& holders, const std::string& key) {
    const auto it = holders.find(key);
    return it == holders.end() ? nullptr : &it->second;
}

// Blocked positions are under maintenance or inactive; a whole table has no seat flags of its own.
std::string blockedStatus(const Json& room, const Json& table, const Json* seat) {
    const bool tableMaintenance = readFlag(table.value("maintenance", Json()), false);
    const bool seatMaintenance = seat && readFlag(seat->value("maintenance", Json()), false);
    if (tableMaintenance || seatMaintenance) return "maintenance";
    const bool active = readFlag(room.value("is_active", Json()), false) &&
                        readFlag(table.value("is_active", Json()), false) &&
                        (!seat || readFlag(seat->value("is_active", Json()), false));
    return active ? "" : "inactive";
}

}  // namespace

std::string positionKeyOf(const std::string& tableId, const std::string& seatId) {
    return seatId.empty() ? "table:" + tableId : seatId;
}

PositionHolders readPositionHolders(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId,
                                    const std::string& now) {
    PositionHolders holders;
    for (auto& session : db.query("SELECT ss.*, m.full_name AS member_name, m.library_card_number AS member_visible_id "
                                  "FROM reading_room_sessions ss LEFT JOIN members m ON m.id = ss.member_id "
                                  "WHERE ss.tenant_id = ? AND ss.library_id = ? AND ss.ended_at IS NULL "
                                  "ORDER BY ss.started_at, ss.id",
                                  {tenantId, libraryId})) {
        const std::string key = positionKeyOf(occupancyText(session, "table_id"), occupancyText(session, "seat_id"));
        holders.sessions[key] = std::move(session);
    }
    for (auto& reservation :
         reservationRows(db,
                         "rr.tenant_id = ? AND rr.library_id = ? AND rr.status IN ('pending', 'confirmed') "
                         "AND rr.starts_at <= ? AND rr.ends_at > ?",
                         {tenantId, libraryId, now, now}, "ORDER BY rr.starts_at, rr.id")) {
        const std::string key =
            positionKeyOf(occupancyText(reservation, "table_id"), occupancyText(reservation, "seat_id"));
        holders.reservations[key] = std::move(reservation);
    }
    return holders;
}

std::vector<Json> positionRecords(const std::vector<Json>& rooms, const PositionHolders& holders, bool withHolders,
                                  long long& usable) {
    usable = 0;
    std::vector<Json> records;
    const auto add = [&](const Json& room, const Json& table, const Json* seat, const std::string& mode) {
        const std::string tableId = occupancyText(table, "id");
        const std::string key = positionKeyOf(tableId, seat ? occupancyText(*seat, "id") : "");
        const Json* session = heldAt(holders.sessions, key);
        const Json* reservation = heldAt(holders.reservations, key);
        std::string status = blockedStatus(room, table, seat);
        if (status.empty()) {
            ++usable;
            status = session ? "occupied" : reservation ? "reserved" : "available";
        }
        Json record{{"roomId", room.value("id", Json())},
                    {"roomName", room.value("name", Json())},
                    {"tableId", table.value("id", Json())},
                    {"tableIdentifier", table.value("identifier", Json())},
                    {"seatId", seat ? seat->value("id", Json()) : Json(nullptr)},
                    {"seatIdentifier", seat ? seat->value("identifier", Json()) : Json(nullptr)},
                    {"reservationMode", mode},
                    {"status", status}};
        if (withHolders) {
            const Json* holder = session ? session : reservation;
            record["memberId"] = occupancyValue(holder, "member_id");
            record["memberName"] = occupancyValue(holder, "member_name");
            record["memberVisibleId"] = occupancyValue(holder, "member_visible_id");
            const Json sessionReservation = occupancyValue(session, "reservation_id");
            record["reservationId"] = !sessionReservation.is_null() ? sessionReservation : occupancyValue(reservation, "id");
            record["sessionId"] = occupancyValue(session, "id");
            record["startsAt"] = session ? occupancyValue(session, "started_at") : occupancyValue(reservation, "starts_at");
            record["endsAt"] = occupancyValue(reservation, "ends_at");
            record["paymentStatus"] = occupancyValue(reservation, "payment_status");
        }
        records.push_back(std::move(record));
    };
    for (const Json& room : rooms) {
        const std::string roomMode = occupancyText(room, "reservation_mode");
        for (const Json& table : room.value("tables", Json::array())) {
            std::string mode = occupancyText(table, "reservation_mode");
            if (mode == "inherit") mode = roomMode;
            if (mode != "seat") {
                add(room, table, nullptr, mode);
                continue;
            }
            for (const Json& seat : table.value("seats", Json::array())) add(room, table, &seat, mode);
        }
    }
    return records;
}

}  // namespace shelvora::reading_room
