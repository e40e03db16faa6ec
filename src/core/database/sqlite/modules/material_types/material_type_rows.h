#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

// The rows of collection_material_types and collection_material_type_settings as the material
// type store writes and returns them.
namespace shelvora::material_types {

using Json = nlohmann::ordered_json;

// A stored list: a list's elements as text (blank ones dropped, kept ones untrimmed); text that
// decodes as a JSON array the same way; other non-blank text split at "," and trimmed; anything
// else nothing.
std::vector<std::string> storedStringList(const Json& value);
// A copy of an object; non-blank text that decodes as a JSON object; anything else null.
Json storedObject(const Json& value);

// The folded key of a text (the fallback key when nothing is left).
std::string materialTypeKey(const std::string& text);

// The row to write from a values map (the material-type JSON plus "tenant_id", optionally
// "display_order"). materialKey is the key already chosen for it.
sqlite::Row materialTypeRow(const Json& values, const std::string& materialKey, const std::string& now,
                            const std::string& id, const std::optional<std::string>& createdAt);

inline constexpr const char* kFallbackMaterialTypeKey = "custom_material_type";

// The key a values map asks for: the folded "key" when one is given, else the folded "custom_"
// followed by the name. Nothing when nothing is left of it, or when only a name was given and it
// would make a built-in key: the caller then takes the fallback key, numbered when taken.
std::optional<std::string> requestedMaterialTypeKey(const Json& values);

// The stored type as the store returns it (the material-type JSON with the store's extra keys).
Json materialTypeJson(const sqlite::Row& row);

// Basic fields with classification keys move into "classification", merged by key.
Json cleanDataFields(const Json& dataFields);
// Standard columns "numberOfCopies" and "callNumber" are dropped.
Json cleanCopyFields(const Json& copyFields);

// {"default_key", "visible_keys"} of a settings row.
Json settingsJson(const sqlite::Row& row);

}  // namespace shelvora::material_types
