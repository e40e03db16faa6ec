#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {
class SqliteDatabase;
}

// The conventions every label store operation shares: its ids, timestamps, and the way it reads
// and writes flags, numbers and JSON columns.
namespace shelvora::print_labels {

using Json = nlohmann::ordered_json;

inline constexpr std::string_view kTemplateIdPrefix = "local-print-label-template-";
inline constexpr std::string_view kListIdPrefix = "local-print-label-list-";
inline constexpr std::string_view kItemIdPrefix = "local-print-label-item-";
inline constexpr std::string_view kJobIdPrefix = "local-print-label-job-";
inline constexpr std::string_view kPrinterIdPrefix = "local-print-label-printer-";
inline constexpr std::string_view kSettingsIdPrefix = "print-label-settings-";

// Microseconds since the epoch for a new id: the store's clock through the process-wide id
// counter (core/utils/id_micros.h), so no two ids share a value.
std::int64_t nextIdMicros(const SqliteDatabase& database);
// prefix + nextIdMicros.
std::string newId(const SqliteDatabase& database, std::string_view prefix);

// Now by the store's clock in the stored form (UTC, always three fraction digits, so the text
// order of the stamps is their time order).
std::string nowStamp(const SqliteDatabase& database);

// Writing a flag: a boolean as 1/0, a number 1 unless 0, else 1 only for the text "true" (any
// letter case); null and absent values give 0.
int flagToInt(const Json& value);
// Reading a flag: a boolean as it is, a number true unless 0, else true for the text "1" or
// "true" (any letter case); null is false.
bool intToFlag(const Json& value);
// A stored object column: an object is copied; text (or "{}" for null) is decoded, and anything
// that is not an object, or does not decode, gives an empty object.
Json decodeJsonMap(const Json& value);
// The same for an array column, with "[]" and an empty array.
Json decodeJsonList(const Json& value);
// A stored whole number: an integer as it is, text parsed as a whole number, else 0.
std::int64_t wholeNumber(const Json& value);
// map[key] as text (numbers and flags as JSON writes them), or `fallback` when missing or null.
std::string textOr(const Json& map, std::string_view key, std::string_view fallback);
// A value as text (numbers and flags as JSON writes them), or `fallback` for none or null.
std::string textOf(const Json* value, std::string_view fallback);
// The payload's snake_case member, else its camelCase one when the first is missing or null.
const Json* payloadMember(const Json& payload, std::string_view snakeKey, std::string_view camelKey);
// Ids as text, trimmed, without blanks and repeats (first kept); a value that is not an array
// gives none.
std::vector<std::string> cleanIds(const Json* ids);

}  // namespace shelvora::print_labels
