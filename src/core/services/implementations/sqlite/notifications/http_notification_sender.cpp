#include "core/services/implementations/sqlite/notifications/http_notification_sender.h"

#include <nlohmann/json.hpp>

#include "core/api/http_client.h"
#include "core/errors/errors.h"
#include "core/services/implementations/sqlite/notifications/gateway_settings.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
using gateway_settings::text;

std::string bearer(const Json& gateway, std::string_view key) {
    return "Bearer " + gateway_settings::secret(gateway, key).value_or("");
}

// The Graph address of a path whose segments the store's rules have already limited to version
// and id characters; encoded all the same.
std::string graphUrl(const NotificationSenderSettings& settings, std::initializer_list<std::string> segments) {
    std::string url = settings.graphBaseUrl;
    while (!url.empty() && url.back() == '/') url.pop_back();
    for (const auto& segment : segments) url += "/" + HttpClient::encodePathSegment(segment);
    return url;
}

// Later headers replace earlier ones of the same name (compared without letter case).
void putHeader(HttpHeaders& headers, const std::string& name, const std::string& value) {
    const std::string lower = toLowerAscii(name);
    std::erase_if(headers, [&](const auto& header) { return toLowerAscii(header.first) == lower; });
    headers.emplace_back(name, value);
}

// "headers" of the settings, the bearer "token" and the "apiKey" under "apiKeyHeader".
void addGatewayHeaders(HttpHeaders& headers, const Json& config, const Json& gateway) {
    const Json configured = config.value("headers", Json::object());
    for (auto it = configured.begin(); it != configured.end(); ++it) {
        putHeader(headers, it.key(), it->is_string() ? it->get<std::string>() : it->dump());
    }
    if (const auto token = gateway_settings::secret(gateway, "token")) putHeader(headers, "Authorization", "Bearer " + *token);
    const std::string apiKeyHeader = trim(text(config, "apiKeyHeader"));
    if (const auto apiKey = gateway_settings::secret(gateway, "apiKey"); apiKey && !apiKeyHeader.empty()) {
        putHeader(headers, apiKeyHeader, *apiKey);
    }
}

HttpResponse sendOrThrow(HttpClient& client, HttpRequest request) {
    request.followRedirects = false;  // credentials never follow a redirect elsewhere
    request.maxBodyBytes = 1 << 20;
    return client.send(request).takeResponse();
}

}  // namespace

HttpNotificationSender::HttpNotificationSender(HttpClient& client, NotificationSenderSettings settings)
    : _client(client), _settings(std::move(settings)) {}

void HttpNotificationSender::sendWhatsApp(const Json& gateway, const std::string& recipient,
                                          const std::string& deliveryId, const std::string& body,
                                          const std::string& eventKey, const std::string& subject) {
    const Json config = gateway_settings::checkedConfig(gateway);
    const Json templates = config.value("templates", Json::object());
    const Json mapping = templates.is_object() ? templates.value(eventKey, Json::object()) : Json::object();
    const std::string name = text(mapping, "name");
    const std::string language = text(mapping, "language");
    if (name.empty() || language.empty()) {
        throw StateError("An approved WhatsApp template mapping is required for this event.");
    }
    Json parameters = Json::array();
    const Json entries = mapping.is_object() ? mapping.value("bodyParameters", Json::array()) : Json::array();
    for (const auto& entry : entries.is_array() ? entries : Json::array()) {
        const std::string source = entry.is_string() ? entry.get<std::string>() : "";
        if (source != "body" && source != "subject") throw StateError("Unsupported WhatsApp template component mapping.");
        parameters.push_back(Json{{"type", "text"}, {"text", source == "body" ? body : subject}});
    }
    Json templateObject = {{"name", name}, {"language", Json{{"code", language}}}};
    if (!parameters.empty()) templateObject["components"] = Json::array({Json{{"type", "body"}, {"parameters", parameters}}});

    std::string digits;
    for (const char c : recipient) {
        if (c >= '0' && c <= '9') digits += c;
    }
    const Json payload = {{"messaging_product", "whatsapp"}, {"recipient_type", "individual"}, {"to", digits},
                          {"type", "template"}, {"template", templateObject}};
    HttpRequest request;
    request.method = "POST";
    request.url = graphUrl(_settings, {text(config, "apiVersion"), text(config, "phoneNumberId"), "messages"});
    request.headers = {{"Authorization", bearer(gateway, "accessToken")},
                       {"Content-Type", "application/json"},
                       {"Idempotency-Key", deliveryId}};
    request.body = payload.dump();
    request.timeout = _settings.whatsappTimeout;
    const HttpResponse response = sendOrThrow(_client, std::move(request));
    if (!response.isSuccess()) throw HttpStatusError(response.status, "Meta provider rejected the message.");
}

void HttpNotificationSender::sendApi(const Json& gateway, const std::string& channel, const std::string& recipient,
                                     const std::string& deliveryId, const std::string& body,
                                     const std::string& subject) {
    const Json config = gateway_settings::checkedConfig(gateway);
    Json payload = config.value("parameters", Json::object());
    auto nameOr = [&](std::string_view key, const char* fallback) {
        const std::string name = text(config, key);
        return name.empty() ? std::string(fallback) : name;
    };
    payload[nameOr("recipientParameter", "to")] = recipient;
    payload[nameOr("messageParameter", "message")] = body;
    if (channel == "email") payload[nameOr("subjectParameter", "subject")] = subject;
    const std::string senderParameter = text(config, "senderParameter");
    const std::string senderId = text(config, "senderId");
    if (!senderParameter.empty() && !senderId.empty()) payload[senderParameter] = senderId;

    HttpRequest request;
    request.method = toUpperAscii(text(config, "method"));
    if (request.method.empty()) request.method = "POST";
    request.url = text(config, "url");
    request.headers = {{"Content-Type", "application/json"}, {"Idempotency-Key", deliveryId}};
    addGatewayHeaders(request.headers, config, gateway);
    request.body = payload.dump();
    request.timeout = _settings.gatewayTimeout;
    const HttpResponse response = sendOrThrow(_client, std::move(request));
    if (!response.isSuccess()) {
        throw HttpStatusError(response.status, "Provider returned " + std::to_string(response.status) + ".");
    }
}

void HttpNotificationSender::probeMeta(const Json& gateway) {
    const Json config = gateway_settings::checkedConfig(gateway);
    for (const char* key : {"phoneNumberId", "businessAccountId"}) {
        HttpRequest request;
        request.url = HttpClient::withQuery(graphUrl(_settings, {text(config, "apiVersion"), text(config, key)}),
                                            {{"fields", "id"}});
        request.headers = {{"Authorization", bearer(gateway, "accessToken")}};
        request.timeout = _settings.probeTimeout;
        const HttpResponse response = sendOrThrow(_client, std::move(request));
        if (!response.isSuccess()) throw HttpStatusError(response.status, "Meta gateway verification failed.");
    }
}

void HttpNotificationSender::probeApi(const Json& gateway) {
    const Json config = gateway_settings::checkedConfig(gateway);
    HttpRequest request;
    request.method = "HEAD";
    request.url = text(config, "url");
    addGatewayHeaders(request.headers, config, gateway);
    request.timeout = _settings.probeTimeout;
    const HttpResponse response = sendOrThrow(_client, std::move(request));
    // A 4xx answer is a wrong address or a refused credential, not a reachable gateway.
    if (!response.isSuccess()) {
        throw HttpStatusError(response.status, "Provider returned " + std::to_string(response.status) + ".");
    }
}

}  // namespace shelvora
