#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

// The body as a JSON object, or "provider_response_invalid".
nlohmann::ordered_json parseJsonObject(std::string_view body);

// An RFC 3339 date-time ("2026-01-01T10:00:00.123Z", "...+02:00") as an instant, or nothing.
std::optional<std::chrono::system_clock::time_point> parseUtcIsoTime(std::string_view text);

}  // namespace shelvora
