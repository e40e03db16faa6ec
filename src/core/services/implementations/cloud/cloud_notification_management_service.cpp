#include "core/services/implementations/cloud/cloud_notification_management_service.h"

#include <stdexcept>

#include "core/api/secure_api_client.h"
#include "core/services/implementations/cloud/cloud_map_answer.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;
using cloud::FormQuery;

constexpr const char* kNotificationSource = "NotificationManagement";
constexpr const char* kNotificationFailed = "Notification request failed.";

Json requireNotificationAnswer(ServiceResult<std::optional<Json>> result) {
    return cloud::requireAnswer<CloudNotificationException>(std::move(result), kNotificationFailed);
}

// "tenant_id" first, then every entry of `map` in its order; a "tenant_id" of the map replaces
// the organization id in the first place.
Json notificationTenantBody(const std::string& organizationId, const Json& map) {
    Json body = Json::object();
    body["tenant_id"] = organizationId;
    if (map.is_object()) {
        for (const auto& [key, value] : map.items()) body[key] = value;
    }
    return body;
}

Json notificationTenantOnly(const std::string& organizationId) {
    return notificationTenantBody(organizationId, Json::object());
}

}  // namespace

CloudNotificationManagementService::CloudNotificationManagementService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudNotificationManagementService needs the client");
}

Json CloudNotificationManagementService::overview(const std::string& organizationId) {
    SupportLogger::action(kNotificationSource, "load overview");
    return requireNotificationAnswer(_cloudApi->get<std::optional<Json>>(
        "/notifications/management?" + FormQuery().add("tenant_id", organizationId).str(), cloud::answerObject));
}

Json CloudNotificationManagementService::saveRules(const std::string& organizationId, const std::vector<Json>& rules,
                                                   const std::optional<std::string>& libraryId) {
    SupportLogger::action(kNotificationSource, "save rules");
    Json body = notificationTenantOnly(organizationId);
    body["library_id"] = libraryId ? Json(*libraryId) : Json();
    body["rules"] = Json::array();
    for (const auto& rule : rules) body["rules"].push_back(rule);
    return requireNotificationAnswer(
        _cloudApi->put<std::optional<Json>>("/notifications/rules", body, cloud::answerObject));
}

Json CloudNotificationManagementService::saveTemplate(const std::string& organizationId,
                                                      const Json& notificationTemplate) {
    SupportLogger::action(kNotificationSource, "save template");
    const Json body = notificationTenantBody(organizationId, notificationTemplate);
    const auto id = notificationTemplate.is_object() && notificationTemplate.contains("id")
                        ? cloud::textForm(notificationTemplate["id"])
                        : std::nullopt;
    if (id) {
        // The id is one path segment: whatever it holds cannot reach another resource.
        const auto path = CloudPath("/notifications/templates").segment(*id).str();
        return requireNotificationAnswer(_cloudApi->put<std::optional<Json>>(path, body, cloud::answerObject));
    }
    return requireNotificationAnswer(
        _cloudApi->post<std::optional<Json>>("/notifications/templates", {.body = body}, cloud::answerObject));
}

Json CloudNotificationManagementService::previewTemplate(const std::string& organizationId,
                                                         const Json& notificationTemplate) {
    SupportLogger::action(kNotificationSource, "preview template");
    return requireNotificationAnswer(_cloudApi->post<std::optional<Json>>(
        "/notifications/templates/preview", {.body = notificationTenantBody(organizationId, notificationTemplate)},
        cloud::answerObject));
}

Json CloudNotificationManagementService::restoreTemplate(const std::string& organizationId,
                                                         const std::string& templateId) {
    SupportLogger::action(kNotificationSource, "restore template");
    const auto path = CloudPath("/notifications/templates").segment(templateId).literal("/restore").str();
    return requireNotificationAnswer(_cloudApi->post<std::optional<Json>>(
        path, {.body = notificationTenantOnly(organizationId)}, cloud::answerObject));
}

Json CloudNotificationManagementService::saveGateway(const std::string& organizationId, const Json& gateway) {
    SupportLogger::action(kNotificationSource, "save gateway");
    // The body carries typed-in secrets: it stays out of the request log.
    return requireNotificationAnswer(_cloudApi->put<std::optional<Json>>(
        "/notifications/gateway", notificationTenantBody(organizationId, gateway), cloud::answerObject, false));
}

Json CloudNotificationManagementService::testGateway(const std::string& organizationId, const std::string& channel) {
    SupportLogger::action(kNotificationSource, "test gateway");
    Json body = notificationTenantOnly(organizationId);
    body["channel"] = channel;
    return requireNotificationAnswer(
        _cloudApi->post<std::optional<Json>>("/notifications/gateway/test", {.body = body}, cloud::answerObject));
}

Json CloudNotificationManagementService::sendGatewayTest(const std::string& organizationId, const std::string& channel,
                                                         const std::string& recipient,
                                                         const std::optional<Json>& notificationTemplate) {
    SupportLogger::action(kNotificationSource, "send gateway test");
    Json body = notificationTenantOnly(organizationId);
    body["channel"] = channel;
    body["recipient"] = recipient;
    if (notificationTemplate) body["template"] = *notificationTemplate;
    return requireNotificationAnswer(
        _cloudApi->post<std::optional<Json>>("/notifications/gateway/send-test", {.body = body}, cloud::answerObject));
}

Json CloudNotificationManagementService::history(const std::string& organizationId, const Json& filters) {
    SupportLogger::action(kNotificationSource, "search history");
    // "tenant_id" keeps the first place even when a filter of that name supplies its value.
    Json pairs = Json::object();
    pairs["tenant_id"] = organizationId;
    if (filters.is_object()) {
        for (const auto& [key, value] : filters.items()) pairs[key] = value;
    }
    FormQuery query;
    for (const auto& [key, value] : pairs.items()) {
        const auto text = cloud::textForm(value);
        if (text && !text->empty()) query.add(key, *text);
    }
    return requireNotificationAnswer(
        _cloudApi->get<std::optional<Json>>("/notifications/history?" + query.str(), cloud::answerObject));
}

void CloudNotificationManagementService::processPending(const std::string&) {
    // The server sends and retries queued notifications itself.
}

}  // namespace shelvora
