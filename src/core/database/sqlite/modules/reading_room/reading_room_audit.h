#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::reading_room {

// Records a change of one reading-room record (`after`'s "id") in the common audit log, on the
// caller's transaction, as the session's actor.
void auditReadingRoomChange(SqliteDatabase& database, sqlite::Connection& db, const char* type, const char* event,
                            const std::string& tenantId, const std::optional<nlohmann::ordered_json>& before,
                            const nlohmann::ordered_json& after);

}  // namespace shelvora::reading_room
