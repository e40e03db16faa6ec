#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

// Reading and writing one reading-room record (room, table, seat, closure) of a library.
namespace shelvora::reading_room {

// The row of `table` with that id in the organization and library.
std::optional<nlohmann::ordered_json> scopedRecord(sqlite::Connection& db, std::string_view table,
                                                   const std::string& id, const std::string& tenantId,
                                                   const std::string& libraryId);

// Every room of the library by name, each with "tables" (display order, then identifier), each
// table with its "seats" in the same order.
std::vector<nlohmann::ordered_json> libraryRoomRows(sqlite::Connection& db, const std::string& tenantId,
                                                    const std::string& libraryId);

// The given value as text: strings as they are, numbers written plainly; nothing for an absent or
// null value.
std::optional<std::string> givenText(const nlohmann::ordered_json& values, const char* key);
// The record id a save names: nothing when it names none (absent, null or blank).
std::optional<std::string> givenId(const nlohmann::ordered_json& values);

// Writes the row's columns (names chosen by the store, never by the caller): an update of the
// stored record of the row's "id" when `exists`, else an insert. A unique-index clash throws
// StateError "This identifier is already used here.".
void writeRecord(sqlite::Connection& db, std::string_view table, const nlohmann::ordered_json& row, bool exists);

}  // namespace shelvora::reading_room
