#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// A notification template as the template editor sends it for saving or previewing. Texts are
// kept exactly as received (not trimmed); a missing or null text is none.
struct NotificationTemplatePayload {
    std::optional<std::string> id;  // none (or blank) for a new template
    std::string eventKey;           // "eventKey", else "event_key"
    std::string channel;
    std::string name;
    std::optional<std::string> subject;
    std::optional<std::string> title;
    std::optional<std::string> body;
    std::optional<std::string> actionUrl;  // "actionUrl", else "action_url"
    std::optional<std::string> description;
    std::optional<std::string> status;
    // The version the editor started from; none when absent or not a whole number.
    std::optional<std::int64_t> version;

    // Values are read through their text form; anything but an object gives an empty payload.
    static NotificationTemplatePayload fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;

    bool operator==(const NotificationTemplatePayload&) const = default;
};

// One rule of a rules save: whether an event goes out on a channel, and with which template.
struct NotificationRulePayload {
    std::string eventKey;
    std::string channel;
    bool enabled = false;                   // true only for the JSON value true
    std::optional<std::string> templateId;  // required by the store; none when absent

    static NotificationRulePayload fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;

    bool operator==(const NotificationRulePayload&) const = default;
};

// The sending gateway of one channel as the gateway dialog sends it. `config` and `secrets` are
// kept as received; the store refuses either when it is not a JSON object.
struct NotificationGatewayPayload {
    std::string channel;  // "email", "sms" or "whatsapp"
    std::string type;     // "smtp", "api" or "meta_cloud"
    std::optional<std::string> provider;
    nlohmann::ordered_json config = nlohmann::ordered_json::object();
    // Only the secret fields the user filled in; an empty text removes that stored secret.
    nlohmann::ordered_json secrets = nlohmann::ordered_json::object();

    static NotificationGatewayPayload fromJson(const nlohmann::ordered_json& map);
    // Never holds the secrets.
    nlohmann::ordered_json toJson() const;

    bool operator==(const NotificationGatewayPayload&) const = default;
};

// The filters of one delivery-history page. Blank values count as absent.
struct NotificationHistoryFilters {
    static constexpr int kDefaultLimit = 25;
    static constexpr int kMaxLimit = 100;
    static constexpr std::int64_t kMaxOffset = 2147483647;

    std::optional<std::string> libraryId;
    std::optional<std::string> search;  // trimmed and lower-cased
    std::optional<std::string> channel;
    std::optional<std::string> status;
    std::optional<std::string> event;
    std::optional<std::string> dateFrom;  // YYYY-MM-DD, a day of the organization
    std::optional<std::string> dateTo;    // YYYY-MM-DD, a day of the organization (inclusive)
    int limit = kDefaultLimit;            // 1..100
    std::int64_t offset = 0;              // 0..2147483647
    // "created_at", "sent_at", "member", "status" or "event"; anything else reads "created_at".
    std::string sort = "created_at";
    bool ascending = false;  // "asc" in any letter case

    // "library_id", "search", "channel", "status", "event", "date_from", "date_to", "limit",
    // "offset", "sort", "direction". Numbers that do not read fall back to their defaults; numbers
    // out of range are brought into range.
    static NotificationHistoryFilters fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;

    bool operator==(const NotificationHistoryFilters&) const = default;
};

// One page of the delivery history.
struct NotificationHistoryPage {
    // Delivery rows with every column plus "template_name".
    std::vector<nlohmann::ordered_json> items;
    std::int64_t total = 0;
    int limit = NotificationHistoryFilters::kDefaultLimit;
    std::int64_t offset = 0;

    // {"items", "total", "limit", "offset"} in that order.
    nlohmann::ordered_json toJson() const;
};

}  // namespace shelvora
