#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// How the material type editor tells whether a configuration changed: map key order never
// counts, list order always does, and a number equals the same digits held as text.
namespace shelvora::material_config {

// Maps as "{k:v,...}" with keys sorted by character code, lists as "[a,b]", scalars as their plain
// text (null "null", flags "true"/"false", texts unquoted).
std::string stableMapString(const nlohmann::ordered_json& value);
bool sameMap(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);
// The same members, order and repeats aside.
bool sameStringSet(const std::vector<std::string>& a, const std::vector<std::string>& b);

}  // namespace shelvora::material_config
