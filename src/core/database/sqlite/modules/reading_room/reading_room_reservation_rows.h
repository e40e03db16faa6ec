#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

// Reservations as the desk lists them: the row with its room, table, seat and member names, its
// payment read from the linked invoice in the same query.
namespace shelvora::reading_room {

// The listed reservation of that id; an empty object when there is none.
nlohmann::ordered_json reservationRow(sqlite::Connection& db, const std::string& id);

// The listed reservations meeting `where` (on "rr", the reservation, and "m", its member) in the
// order of `orderAndPage` (an ORDER BY with LIMIT/OFFSET marks, their values at the end of params).
std::vector<nlohmann::ordered_json> reservationRows(sqlite::Connection& db, const std::string& where,
                                                    const sqlite::Params& params, const std::string& orderAndPage);

}  // namespace shelvora::reading_room
