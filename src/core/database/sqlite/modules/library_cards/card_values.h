#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

// How the card store reads the loosely typed values of its payloads and rows.
namespace shelvora::library_cards {

using Json = nlohmann::ordered_json;

// A flag as read back: a boolean stays; a number is on unless 0; the text "true"/"1" is on and
// "false"/"0" off (trimmed, any letter case); anything else, null included, is the fallback.
bool readFlag(const Json& value, bool fallback);
// A flag as written: a boolean 1/0; a number 1 unless 0; text "false"/"0" 0 and any other text 1.
int writeFlag(const Json& value);

// The value's text (a string as it is, a number as JSON writes it), or nothing for null, a
// missing value, an object or a list.
std::optional<std::string> textOf(const Json& value);
// map[key] through textOf; nothing when the map is not an object.
std::optional<std::string> memberText(const Json& map, std::string_view key);
// map[key], null when missing or when the map is not an object.
Json memberValue(const Json& map, std::string_view key);
// The trimmed text of map[key], "" when missing.
std::string trimmedMember(const Json& map, std::string_view key);

// The value's text parsed as a whole real number (surrounding blanks allowed), else nothing.
std::optional<double> realFrom(const Json& value);
// The value's text parsed as a whole number; a decimal such as "3.0" does not parse.
std::optional<long long> integerFrom(const Json& value);
// The number written with exactly three decimals and read back.
double roundedToThousandths(double value);

// A map is copied; anything else is read as JSON text (null as "{}"); an object is kept and
// anything else, a decoding failure included, is an empty object.
Json decodeJsonMap(const Json& value);

// A list of texts bound as one JSON array value, read in SQL with json_each(?).
sqlite::Value boundTexts(const std::vector<std::string>& values);

}  // namespace shelvora::library_cards
