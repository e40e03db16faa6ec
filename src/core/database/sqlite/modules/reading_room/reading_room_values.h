#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// How the reading room reads loose stored and given values: one reader for every flag, so the
// store and the service's guards never disagree.
namespace shelvora::reading_room {

// true, the number 1 (1.0 too) or the text "true" in any letter case; no value gives fallback;
// anything else is false (the text "1" included).
bool readFlag(const nlohmann::ordered_json& value, bool fallback);

// A money amount of at most two decimal places (a number, or text such as "75.5") as minor
// units; nothing for anything else or a negative amount.
std::optional<long long> readMinorAmount(const nlohmann::ordered_json& value);

}  // namespace shelvora::reading_room
