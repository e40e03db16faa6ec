#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::reading_room {

// Records a change of one reading-room record in the common audit log, on the caller's
// transaction, as the session's actor; `after` is none for a deletion.
void auditReadingRoomChange(SqliteDatabase& database, sqlite::Connection& db, const std::string& id, const char* type,
                            const std::string& event, const std::string& tenantId,
                            const std::optional<nlohmann::ordered_json>& before,
                            const std::optional<nlohmann::ordered_json>& after);

}  // namespace shelvora::reading_room
