#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// How the reading room reads loose stored and given values: one reader for every flag, so the
// store and the service's guards never disagree.
namespace shelvora::reading_room {

inline constexpr const char* kRateRefused =
    "The hourly rate must be an amount of zero or more with at most two decimals.";

// true, the number 1 (1.0 too) or the text "true" in any letter case; no value gives fallback;
// anything else is false (the text "1" included).
bool readFlag(const nlohmann::ordered_json& value, bool fallback);

// A money amount of at most two decimal places (a number, or text such as "75.5") as minor
// units; nothing for anything else or a negative amount.
std::optional<long long> readMinorAmount(const nlohmann::ordered_json& value);

// A stored rate as minor units: nothing when none is set (null or blank text), 0 for text that is
// not an amount; a number with more decimals is rounded to the nearest minor unit.
std::optional<long long> readStoredRateMinor(const nlohmann::ordered_json& value);

// The price of a stay of `minutes` at `hourlyMinor` an hour, in minor units, halves away from zero.
long long stayAmountMinor(long long minutes, long long hourlyMinor);

// An amount of minor units as the two-decimal number the records carry.
double minorToAmount(long long minor);

// The identifier of the seat at place `index` of its table, as spreadsheet columns are named:
// 0 "A", 25 "Z", 26 "AA", 701 "ZZ", 702 "AAA".
std::string seatIdentifier(long long index);

}  // namespace shelvora::reading_room
