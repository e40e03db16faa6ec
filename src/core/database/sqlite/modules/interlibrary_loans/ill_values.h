#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::ill {

using Json = nlohmann::ordered_json;

// Throws IllException with the code and no message.
[[noreturn]] void fail(const std::string& code);

// The payload's member, null when the payload has none.
const Json& member(const Json& payload, std::string_view key);

// The value written as text (null: ""), trimmed. "invalid_payload" when required and empty, or
// longer than max characters.
std::string text(const Json& value, size_t max = 4000, bool required = false);
// text(), with the empty text stored as none.
std::optional<std::string> optionalText(const Json& value, size_t max = 4000);
// An integer (a JSON integer, or a text of a decimal integer) within min..max; anything else,
// missing included, is "invalid_payload".
long long integer(const Json& value, long long min = 0, long long max = 1000000000);
// A real calendar day "YYYY-MM-DD"; none for null or blank unless required. "invalid_payload"
// for anything else, so stored days compare correctly as text.
std::optional<std::string> day(const Json& value, bool required = false);
// The text, or JSON null for none.
Json nullable(const std::optional<std::string>& value);
// Whether the value is the boolean true (a text "true" or the number 1 is not).
bool isTrue(const Json& value);

// A copy of the row with each text column ending in "_json" decoded.
Json decodedRow(const Json& row);

// The UTC time text of the first moment of the organization's day (for creation-day filters);
// `following` gives the first moment of the next day.
std::string organizationDayStart(sqlite::Connection& db, const std::string& dayText, bool following = false);

// Lower-case hexadecimal SHA-256 of the text.
std::string sha256Hex(std::string_view text);

}  // namespace shelvora::ill
