#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

// Small readers and converters shared by the user and staff store modules, which take loosely
// typed payload maps and hand back string-keyed rows.
namespace shelvora::ModuleRowValues {

// A payload value as a bound parameter: booleans as 1/0, objects and lists as JSON text.
sqlite::Value toParam(const nlohmann::ordered_json& value);

// The text form of map[key]: a string as it is, a number or boolean as JSON writes it; nothing
// for a missing key, null or a map that is not an object.
std::optional<std::string> text(const nlohmann::ordered_json& map, std::string_view key);

// True when map[key] is missing, null or text that is blank.
bool isEmpty(const nlohmann::ordered_json& map, std::string_view key);

// True when map has key with a value other than null.
bool has(const nlohmann::ordered_json& map, std::string_view key);

// Payload flags: true, a non-zero number, "1" or "true" (any letter case) are on.
bool isOn(const nlohmann::ordered_json& value);
// An explicit off: false, the number 0, "0" or "false" (any letter case).
bool isOff(const nlohmann::ordered_json& value);

// True only for a stored integer 1 (the way the stores keep their 0/1 columns).
bool isStoredOne(const nlohmann::ordered_json& value);

// Only the ASCII digits of text.
std::string digitsOf(std::string_view text);

// The current time in the stores' timestamp form.
std::string nowIso();

}  // namespace shelvora::ModuleRowValues
