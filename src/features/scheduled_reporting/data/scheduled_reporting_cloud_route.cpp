#include "features/scheduled_reporting/data/scheduled_reporting_cloud_route.h"

#include <string_view>

#include "core/api/http_client.h"
#include "core/services/implementations/cloud/cloud_request.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
using ScheduledMethod = ScheduledCloudRequest::Method;

constexpr std::string_view kScheduledReportsBase = "/advanced/scheduled-reports";

void appendScheduledQueryPair(std::string& query, std::string_view key, const std::string& value) {
    query += query.empty() ? "?" : "&";
    query += cloud::formEncode(key);
    query += '=';
    query += cloud::formEncode(value);
}

}  // namespace

std::string scheduledCloudText(const Json& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

std::string scheduledCloudQuery(const Json& payload) {
    std::string query;
    if (!payload.is_object()) return query;
    for (const auto& [key, value] : payload.items()) {
        if (key == "id" || value.is_null()) continue;
        if (value.is_array()) {
            for (const auto& element : value) appendScheduledQueryPair(query, key + "[]", scheduledCloudText(element));
        } else {
            appendScheduledQueryPair(query, key, scheduledCloudText(value));
        }
    }
    return query;
}

std::optional<ScheduledCloudRequest> scheduledCloudRequest(const std::string& action, const Json& payload) {
    const std::string id = payload.is_object() && payload.contains("id") ? scheduledCloudText(payload["id"]) : "";
    const std::string schedules = std::string(kScheduledReportsBase) + "/schedules";
    const auto withId = [&](const std::string& collection, std::string_view tail = "") {
        return collection + "/" + HttpClient::encodePathSegment(id) + std::string(tail);
    };
    const auto get = [&](const std::string& path) {
        return ScheduledCloudRequest{ScheduledMethod::Get, path + scheduledCloudQuery(payload), Json()};
    };
    const auto send = [&](ScheduledMethod method, const std::string& path) {
        return ScheduledCloudRequest{method, path, payload};
    };

    if (action == "listSchedules") return get(schedules);
    if (action == "save") return id.empty() ? send(ScheduledMethod::Post, schedules) : send(ScheduledMethod::Put, withId(schedules));
    if (action == "detail") return get(withId(schedules));
    if (action == "enabled") {
        ScheduledCloudRequest request = send(ScheduledMethod::Post, withId(schedules, "/enabled"));
        request.body["_method"] = "PATCH";
        return request;
    }
    if (action == "run") return send(ScheduledMethod::Post, withId(schedules, "/run"));
    if (action == "listRuns") return get(std::string(kScheduledReportsBase) + "/runs");
    if (action == "retry") return send(ScheduledMethod::Post, withId(std::string(kScheduledReportsBase) + "/runs", "/retry"));
    if (action == "listDownloads") return get(std::string(kScheduledReportsBase) + "/downloads");
    if (action == "downloadMetadata") return get(withId(std::string(kScheduledReportsBase) + "/downloads"));
    if (action == "options") return get(std::string(kScheduledReportsBase) + "/options");
    return std::nullopt;
}

}  // namespace shelvora
