#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Lenient readers of the loosely typed JSON maps in which material types, field sets and
// configurations travel. Internal to the material-type domain code.
namespace shelvora::material_json {

using Json = nlohmann::ordered_json;

// The value as text: a string as it is, other scalars, lists and maps as JSON writes them;
// nothing for null.
std::optional<std::string> textForm(const Json& value);

// map[key] when map is an object holding key, else a null value.
const Json& member(const Json& map, std::string_view key);

// Whether map is an object holding key (with any value, null included).
bool hasKey(const Json& map, std::string_view key);

// The trimmed text form of map[key]; "" when missing or null.
std::string trimmedText(const Json& map, std::string_view key);

// Each element's trimmed text form, empty results dropped; nothing when the value is no list.
std::optional<std::vector<std::string>> trimmedTextList(const Json& value);

// The key of a field definition: its "key" as text ("" when missing or null).
std::string fieldKey(const Json& field);

// Whether a list holds an object element whose "key", as text, equals key.
bool listHasKey(const Json& list, std::string_view key);

// A copy of the object with "order" set.
Json withOrder(Json field, int order);

// A stable sort of object elements by their "order" (a missing or non-numeric order counts as 0).
void sortByOrder(std::vector<Json>& fields);

// Lower case with every run of characters other than a-z and 0-9 replaced by one "_" and "_"
// stripped from both ends; "" when nothing is left.
std::string slugKey(std::string_view text);

}  // namespace shelvora::material_json
