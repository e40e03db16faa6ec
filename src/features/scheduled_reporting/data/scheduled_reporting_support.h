#pragma once

#include <exception>
#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

// The support log's source of every scheduled-reporting line.
inline constexpr const char* kScheduledReportingLogSource = "ScheduledReporting";

// The text of a caught failure for the support log.
std::string scheduledFailureText(const std::exception_ptr& error);

// map[key] as text: text as it is, other values as JSON; "" when absent, null or not a map.
std::string scheduledField(const nlohmann::ordered_json& map, const char* key);

}  // namespace shelvora
