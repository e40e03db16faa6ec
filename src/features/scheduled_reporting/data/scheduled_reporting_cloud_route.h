#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

// One scheduled-reporting action as a request to the cloud service's resources under
// "/advanced/scheduled-reports".
struct ScheduledCloudRequest {
    enum class Method { Get, Post, Put };
    Method method = Method::Get;
    // With the query for a GET.
    std::string target;
    // The payload sent for POST and PUT ("_method" added for "enabled").
    nlohmann::ordered_json body;
};

// The request of an action whose payload already names the organization; none for an action the
// service has no resource for (the runner's own actions, "downloadFile", unknown names).
std::optional<ScheduledCloudRequest> scheduledCloudRequest(const std::string& action,
                                                           const nlohmann::ordered_json& payload);

// The query of a GET: every entry but "id" and null values; a list once per element under its
// key and "[]"; keys and values form-encoded. "" when nothing is left, else "?...".
std::string scheduledCloudQuery(const nlohmann::ordered_json& payload);

// The text form of a value in a path or a query: text as it is, true as "true", numbers in
// decimal, anything else as JSON; null as "".
std::string scheduledCloudText(const nlohmann::ordered_json& value);

}  // namespace shelvora
