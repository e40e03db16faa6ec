#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Results of remap actions are read defensively: a server or a package may send any JSON.
namespace shelvora::remap_results {

using Json = nlohmann::ordered_json;

// A map as it is; anything else an empty map.
Json map(const Json& value);
// The list's elements with every non-map read as an empty map; a non-list is empty.
std::vector<Json> maps(const Json& value);
// The value's text form as a whole number ("12", 12), nothing otherwise ("5.0", 5.0, "x", null).
std::optional<long long> wholeNumber(const Json& value);
// The same, 0 when it is no whole number.
long long integer(const Json& value);
// A store code without its "remap_" prefix ("remap_forbidden" is "forbidden").
std::string withoutStorePrefix(const std::string& code);
// Strings as they are, null as empty, anything else as compact JSON.
std::string text(const Json& value);

}  // namespace shelvora::remap_results
