#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

class SqliteDatabase;

// The reading-room data of local mode (db.readingRooms()): for now the settings of a library.
// Reads and saves check the actor's access to the library; the actor is the session's.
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

private:
    SqliteDatabase& _database;
};

}  // namespace shelvora
