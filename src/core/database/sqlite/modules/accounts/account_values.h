#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/services/caller_failure_text.h"

// Payload readers and row helpers shared by the ledger's operations. Payloads are loosely typed
// string-keyed maps; money is always an integer count of minor units.
namespace shelvora::accounts {

using Json = nlohmann::ordered_json;

// Refusals of the ledger that screens show as they are.
inline constexpr const char* kNegativeRefused = "Amounts and quantities cannot be negative.";
inline constexpr const char* kTooLargeRefused = "The amount is too large.";
inline constexpr const char* kActorRequired = "A responsible staff user is required.";

// A date filter of a ledger list or summary: absent or blank filters nothing; anything else must
// be a real calendar date written "YYYY-MM-DD" (surrounding blanks dropped), else it is refused
// with the filter's sentence, so no other text ever reaches a date comparison.
struct LedgerDates {
    std::optional<std::string> from;
    std::optional<std::string> to;
};
LedgerDates checkedLedgerDates(const std::optional<std::string>& dateFrom, const std::optional<std::string>& dateTo);

// Throws std::invalid_argument naming the argument: "Invalid argument (name): message: value".
using shelvora::refuseArgument;

// map[key] as text (a string as it is, a number as JSON writes it); nothing when missing or null.
std::optional<std::string> text(const Json& map, std::string_view key);
// The same, or fallback when missing or null.
std::string textOr(const Json& map, std::string_view key, std::string_view fallback);
// The trimmed text when present and not blank.
std::optional<std::string> nonBlank(const Json& map, std::string_view key);
// The value as a bound parameter: null stays null, text stays text, anything else its JSON text.
sqlite::Value param(const Json& map, std::string_view key);

// map[key] as a whole number: missing or null gives fallback; an integer, a float with no
// fraction or text holding only an optional sign and digits are read. Anything else throws
// std::invalid_argument naming the key, so a fraction of a minor unit is never silently cut.
long long wholeNumber(const Json& map, std::string_view key, long long fallback);

// Checked arithmetic on minor units: overflow is refused with kTooLargeRefused.
long long addMinor(long long a, long long b);
long long multiplyMinor(long long a, long long b);

// Inserts one row; the column names are the row's keys, which the ledger's own code chooses
// (never a caller's keys). verb may be "INSERT OR REPLACE".
void insertRow(sqlite::Connection& db, std::string_view table, const Json& row, std::string_view verb = "INSERT");

// The organization's row of a table by id, or nothing. The table comes from the ledger's fixed list.
std::optional<Json> rowById(sqlite::Connection& db, std::string_view table, std::string_view tenant,
                            std::string_view id);

std::string newId();

}  // namespace shelvora::accounts
