#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

// The text form of a loosely typed value from a file, a store row or the cloud: a string as it
// is, a number or boolean as JSON writes it, nothing for null.
std::optional<std::string> jsonText(const nlohmann::json& value);

// The text form of object[key]; nothing when the value is not an object or the key is missing
// or null.
std::optional<std::string> jsonText(const nlohmann::json& object, std::string_view key);

}  // namespace shelvora
