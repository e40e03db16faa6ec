#include "core/models/notification_models.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::optional<std::string> notificationModelTextOf(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> textAt(const Json& map, const char* key) {
    if (!map.is_object()) return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return notificationModelTextOf(*it);
}

// The first of the keys that holds a value.
std::optional<std::string> textAt(const Json& map, const char* key, const char* fallbackKey) {
    if (auto value = textAt(map, key)) return value;
    return textAt(map, fallbackKey);
}

// Blank text counts as absent.
std::optional<std::string> nonBlank(std::optional<std::string> text) {
    if (!text || isBlank(*text)) return std::nullopt;
    return text;
}

std::optional<std::int64_t> wholeNumber(const Json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.0e18) {
            return static_cast<std::int64_t>(number);
        }
        return std::nullopt;
    }
    if (!value.is_string()) return std::nullopt;
    const std::string text = trim(value.get<std::string>());
    std::int64_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return parsed;
}

std::optional<std::int64_t> wholeNumberAt(const Json& map, const char* key) {
    if (!map.is_object()) return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return wholeNumber(*it);
}

Json notificationTextOrNull(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

}  // namespace

// --- Templates --------------------------------------------------------------------------------

NotificationTemplatePayload NotificationTemplatePayload::fromJson(const Json& map) {
    NotificationTemplatePayload payload;
    if (!map.is_object()) return payload;
    payload.id = nonBlank(textAt(map, "id"));
    payload.eventKey = textAt(map, "eventKey", "event_key").value_or("");
    payload.channel = textAt(map, "channel").value_or("");
    payload.name = textAt(map, "name").value_or("");
    payload.subject = textAt(map, "subject");
    payload.title = textAt(map, "title");
    payload.body = textAt(map, "body");
    payload.actionUrl = textAt(map, "actionUrl", "action_url");
    payload.description = textAt(map, "description");
    payload.status = textAt(map, "status");
    payload.version = wholeNumberAt(map, "version");
    return payload;
}

Json NotificationTemplatePayload::toJson() const {
    Json map = Json::object();
    if (id) map["id"] = *id;
    map["eventKey"] = eventKey;
    map["channel"] = channel;
    map["name"] = name;
    map["subject"] = notificationTextOrNull(subject);
    map["title"] = notificationTextOrNull(title);
    map["body"] = notificationTextOrNull(body);
    map["actionUrl"] = notificationTextOrNull(actionUrl);
    map["description"] = notificationTextOrNull(description);
    map["status"] = notificationTextOrNull(status);
    map["version"] = version ? Json(*version) : Json();
    return map;
}

// --- Rules ------------------------------------------------------------------------------------

NotificationRulePayload NotificationRulePayload::fromJson(const Json& map) {
    NotificationRulePayload rule;
    if (!map.is_object()) return rule;
    rule.eventKey = textAt(map, "eventKey").value_or("");
    rule.channel = textAt(map, "channel").value_or("");
    const auto enabled = map.find("enabled");
    rule.enabled = enabled != map.end() && enabled->is_boolean() && enabled->get<bool>();
    rule.templateId = textAt(map, "templateId");
    return rule;
}

Json NotificationRulePayload::toJson() const {
    return Json{{"eventKey", eventKey}, {"channel", channel}, {"enabled", enabled}, {"templateId", notificationTextOrNull(templateId)}};
}

// --- Gateways ---------------------------------------------------------------------------------

NotificationGatewayPayload NotificationGatewayPayload::fromJson(const Json& map) {
    NotificationGatewayPayload payload;
    if (!map.is_object()) return payload;
    payload.channel = textAt(map, "channel").value_or("");
    payload.type = textAt(map, "type").value_or("");
    payload.provider = textAt(map, "provider");
    const auto config = map.find("config");
    if (config != map.end() && !config->is_null()) payload.config = *config;
    const auto secrets = map.find("secrets");
    if (secrets != map.end() && !secrets->is_null()) payload.secrets = *secrets;
    return payload;
}

Json NotificationGatewayPayload::toJson() const {
    return Json{{"channel", channel}, {"type", type}, {"provider", notificationTextOrNull(provider)}, {"config", config}};
}

// --- History ----------------------------------------------------------------------------------

NotificationHistoryFilters NotificationHistoryFilters::fromJson(const Json& map) {
    NotificationHistoryFilters filters;
    if (!map.is_object()) return filters;
    filters.libraryId = nonBlank(textAt(map, "library_id"));
    if (auto search = nonBlank(textAt(map, "search"))) filters.search = toLowerAscii(trim(*search));
    filters.channel = nonBlank(textAt(map, "channel"));
    filters.status = nonBlank(textAt(map, "status"));
    filters.event = nonBlank(textAt(map, "event"));
    filters.dateFrom = nonBlank(textAt(map, "date_from"));
    filters.dateTo = nonBlank(textAt(map, "date_to"));
    if (const auto limit = wholeNumberAt(map, "limit")) {
        filters.limit = static_cast<int>(std::clamp<std::int64_t>(*limit, 1, kMaxLimit));
    }
    if (const auto offset = wholeNumberAt(map, "offset")) {
        filters.offset = std::clamp<std::int64_t>(*offset, 0, kMaxOffset);
    }
    const std::string sort = textAt(map, "sort").value_or("");
    for (const char* allowed : {"created_at", "sent_at", "member", "status", "event"}) {
        if (sort == allowed) filters.sort = sort;
    }
    filters.ascending = toLowerAscii(textAt(map, "direction").value_or("")) == "asc";
    return filters;
}

Json NotificationHistoryFilters::toJson() const {
    Json map = Json::object();
    if (libraryId) map["library_id"] = *libraryId;
    if (search) map["search"] = *search;
    if (channel) map["channel"] = *channel;
    if (status) map["status"] = *status;
    if (event) map["event"] = *event;
    if (dateFrom) map["date_from"] = *dateFrom;
    if (dateTo) map["date_to"] = *dateTo;
    map["limit"] = limit;
    map["offset"] = offset;
    map["sort"] = sort;
    map["direction"] = ascending ? "asc" : "desc";
    return map;
}

Json NotificationHistoryPage::toJson() const {
    Json list = Json::array();
    for (const auto& item : items) list.push_back(item);
    return Json{{"items", std::move(list)}, {"total", total}, {"limit", limit}, {"offset", offset}};
}

}  // namespace shelvora
