#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

// The live state of a library's positions: what a member can occupy (a seat of a table booked seat
// by seat, else the whole table), which of them are blocked, and who holds each one now.
namespace shelvora::reading_room {

// A position's key: the seat id, or "table:" and the table id for a whole table.
std::string positionKeyOf(const std::string& tableId, const std::string& seatId);

// The open sessions and the current reservations (awaiting check-in, started at or before now and
// ending after it) of a library, each by position key; of two at one key the later read wins.
// Sessions carry "member_name" and "member_visible_id"; reservations are listed rows.
struct PositionHolders {
    std::map<std::string, nlohmann::ordered_json> sessions;
    std::map<std::string, nlohmann::ordered_json> reservations;
};
PositionHolders readPositionHolders(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId,
                                    const std::string& now);

// One record per position of the rooms (as the layout lists them), room by room, table by table,
// seat by seat: "roomId", "roomName", "tableId", "tableIdentifier", "seatId" and "seatIdentifier"
// (null for a whole table), "reservationMode" and "status" ("available", "reserved", "occupied",
// "maintenance" or "inactive"). With `withHolders` also the member, reservation, session and times
// of who holds it. `usable` is set to the number of positions that are not blocked.
std::vector<nlohmann::ordered_json> positionRecords(const std::vector<nlohmann::ordered_json>& rooms,
                                                    const PositionHolders& holders, bool withHolders,
                                                    long long& usable);

}  // namespace shelvora::reading_room
