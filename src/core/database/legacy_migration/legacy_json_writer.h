#pragma once

#include <string>
#include <string_view>

#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora::legacy_migration {

// Appends the compact JSON text of a value, byte for byte what
// `value.dump(-1, ' ', false, Json::error_handler_t::replace)` gives. Plain ASCII text (nearly every
// cell of a legacy row) is copied in runs instead of one character at a time; text with other bytes
// and numbers with a fraction go through the library's own writer, so invalid UTF-8 is replaced
// exactly as before.
void appendLegacyJson(std::string& out, const Json& value);
// Appends a JSON string of the text, as appendLegacyJson would for Json(text).
void appendLegacyJsonString(std::string& out, std::string_view text);
// The compact JSON text of a value (see appendLegacyJson).
std::string legacyJsonText(const Json& value);

}  // namespace shelvora::legacy_migration

namespace shelvora::legacy_migration {

// An empty object with room for the given number of fields. An object keeps its fields in one
// list whose growth copies every field written so far (their keys are constant, so they cannot be
// moved); rows of known shape are built without those copies.
Json legacyObjectWithRoom(std::size_t fields);
// Adds a field a row builder knows to be new. The library's `row[key] = value` first compares the
// key with every field before it; a row of twenty fields paid some two hundred comparisons.
inline void legacyPut(Json& object, const char* key, Json value) {
    object.get_ref<Json::object_t&>().Container::emplace_back(key, std::move(value));
}

}  // namespace shelvora::legacy_migration
