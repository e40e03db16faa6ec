#pragma once

#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/field_bounds.h"

// The reading-room settings of a library: which keys exist, how each is read, and the record a
// reader sees (the built-in defaults under the stored row).
namespace shelvora::reading_room {

enum class SettingKind { Flag, Count, Rate };

struct SettingColumn {
    std::string_view key;
    SettingKind kind;
    double fallback;
    field_bounds::CountKind range = field_bounds::CountKind::ReadingRoomMinutes;  // counts only
};

// The seventeen setting keys in their stored order, with the value a library without a row reads.
std::span<const SettingColumn> settingColumns();
// Nothing for a key that is not a setting.
const SettingColumn* findSetting(std::string_view key);
// The record's own fields a settings read carries beside the settings (id, organization, library,
// who saved last and when); a save of a read record ignores them.
bool isSettingsRecordField(std::string_view key);

// The defaults with every stored column of the library's row laid over them.
nlohmann::ordered_json settingsRow(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId);

}  // namespace shelvora::reading_room
