#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora::gateway_settings {

using Json = nlohmann::ordered_json;

// The gateway row's public settings, checked again by the store's own rules before any use: a row
// written by an older version may hold what a save refuses today (std::invalid_argument).
Json checkedConfig(const Json& gateway);
// map[key] as text (numbers and booleans as JSON writes them); "" when missing or null.
std::string text(const Json& map, std::string_view key);
// The decrypted secret, none when blank.
std::optional<std::string> secret(const Json& gateway, std::string_view key);

}  // namespace shelvora::gateway_settings
