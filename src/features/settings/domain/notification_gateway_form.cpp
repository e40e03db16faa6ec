#include "features/settings/domain/notification_gateway_form.h"

#include <algorithm>
#include <charconv>

#include "core/utils/text.h"

namespace shelvora::notification_management {
namespace {

bool isTrueOrOne(const Map& value) { return isEnabled(value); }

bool present(const Map& record, std::string_view key) { return !fieldOf(record, key).is_null(); }

const std::string& fieldText(const GatewayFields& fields, std::string_view key) {
    static const std::string empty;
    const auto found = fields.find(key);
    return found != fields.end() ? found->second : empty;
}

std::string trimmedField(const GatewayFields& fields, std::string_view key) { return trim(fieldText(fields, key)); }

// A JSON map of the saved configuration written for editing; "{}" when absent.
std::string jsonFieldText(const Map& config, std::string_view key) {
    const Map& value = fieldOf(config, key);
    return value.is_null() ? std::string("{}") : value.dump(2);
}

}  // namespace

const Map* gatewayOfChannel(const Map& gateways, std::string_view channel) {
    if (!gateways.is_array()) return nullptr;
    for (const Map& record : gateways) {
        if (textAt(record, "channel") == channel) return &record;
    }
    return nullptr;
}

bool gatewayIsActive(const Map& record) { return isTrueOrOne(fieldOf(record, "active")); }

bool gatewayWasVerified(const Map& record) { return present(record, "verifiedAt") || present(record, "verified_at"); }

bool gatewayHasSecret(const Map& record) {
    const Map& hasSecret = fieldOf(record, "hasSecret");
    return (hasSecret.is_boolean() && hasSecret.get<bool>()) || isTrueOrOne(fieldOf(record, "secret_configured"));
}

std::string gatewayTileName(const Map& record) {
    for (const char* key : {"provider", "type", "gateway_type"}) {
        if (const auto value = textOf(fieldOf(record, key))) return *value;
    }
    return "";
}

std::vector<std::string> gatewayTypesFor(std::string_view channel, bool cloud) {
    if (channel == "whatsapp") return {"meta_cloud"};
    std::vector<std::string> types;
    if (cloud) types.emplace_back("platform");
    if (channel == "email") types.emplace_back("smtp");
    types.emplace_back("api");
    return types;
}

std::string initialGatewayType(const Map& record, std::string_view channel, bool cloud) {
    std::optional<std::string> type = textOf(fieldOf(record, "type"));
    if (!type) type = textOf(fieldOf(record, "gateway_type"));
    if (!type) {
        if (channel == "whatsapp") {
            type = "meta_cloud";
        } else if (cloud) {
            type = "platform";
        } else {
            type = channel == "email" ? "smtp" : "api";
        }
    }
    if (!cloud && *type == "platform") type = channel == "email" ? "smtp" : "api";
    return *type;
}

std::string gatewayDefaultValue(std::string_view key) {
    if (key == "port") return "587";
    if (key == "encryption") return "tls";
    if (key == "method") return "POST";
    if (key == "recipientParameter") return "to";
    if (key == "messageParameter") return "message";
    if (key == "subjectParameter") return "subject";
    return "";
}

GatewayFields initialGatewayFields(const Map& record) {
    const Map& config = fieldOf(record, "config");
    GatewayFields fields;
    for (const std::string_view key : kGatewayFieldKeys) {
        std::string value;
        if (key == "provider") {
            value = textAt(record, "provider");
        } else if (key == "recipient") {
            value.clear();
        } else if (key == "headersJson") {
            value = jsonFieldText(config, "headers");
        } else if (key == "parametersJson") {
            value = jsonFieldText(config, "parameters");
        } else if (key == "templatesJson") {
            value = jsonFieldText(config, "templates");
        } else {
            value = textOf(fieldOf(config, key)).value_or(gatewayDefaultValue(key));
        }
        fields.emplace(std::string(key), std::move(value));
    }
    return fields;
}

std::string gatewayFingerprint(std::string_view type, const GatewayFields& fields) {
    std::string print(type);
    for (const std::string_view key : kGatewayFieldKeys) {
        if (key == "recipient") continue;
        print += "|";
        print += key;
        print += ":";
        print += trimmedField(fields, key);
    }
    return print;
}

std::vector<GatewayFormField> gatewayFormFields(std::string_view type, std::string_view channel) {
    if (type == "platform") return {};
    std::vector<GatewayFormField> shown = {{.key = "provider", .required = true}};
    const auto add = [&shown](std::initializer_list<GatewayFormField> fields) {
        shown.insert(shown.end(), fields.begin(), fields.end());
    };
    if (type == "smtp") {
        add({{.key = "host", .required = true, .leftToRight = true},
             {.key = "port", .required = true, .besideNext = true, .leftToRight = true},
             {.key = "encryption", .leftToRight = true, .choice = true},
             {.key = "fromName"},
             {.key = "fromEmail", .required = true, .leftToRight = true},
             {.key = "username", .leftToRight = true},
             {.key = "password", .secret = true, .leftToRight = true}});
    } else if (type == "meta_cloud") {
        add({{.key = "phoneNumberId", .required = true, .leftToRight = true},
             {.key = "businessAccountId", .required = true, .leftToRight = true},
             {.key = "apiVersion", .required = true, .leftToRight = true},
             {.key = "token", .secret = true, .leftToRight = true},
             {.key = "templatesJson", .required = true, .lines = 7, .leftToRight = true}});
    } else if (type == "api") {
        add({{.key = "url", .required = true, .leftToRight = true},
             {.key = "method", .required = true, .leftToRight = true},
             {.key = "recipientParameter", .required = true, .besideNext = true, .leftToRight = true},
             {.key = "messageParameter", .required = true, .leftToRight = true},
             {.key = "senderId"},
             {.key = "senderParameter", .leftToRight = true}});
        if (channel == "email") add({{.key = "subjectParameter", .leftToRight = true}});
        add({{.key = "apiKeyHeader", .leftToRight = true},
             {.key = "apiKey", .secret = true, .leftToRight = true},
             {.key = "token", .secret = true, .leftToRight = true},
             {.key = "headersJson", .lines = 4, .leftToRight = true},
             {.key = "parametersJson", .lines = 4, .leftToRight = true}});
    }
    return shown;
}

std::vector<std::string> missingGatewayFields(std::string_view type, std::string_view channel,
                                              const GatewayFields& fields) {
    std::vector<std::string> missing;
    for (const GatewayFormField& entry : gatewayFormFields(type, channel)) {
        if (entry.required && trimmedField(fields, entry.key).empty()) missing.emplace_back(entry.key);
    }
    return missing;
}

Map gatewayJsonObject(const std::string& text) {
    if (isBlank(text)) return Map::object();
    Map parsed = Map::parse(text, nullptr, false);
    if (parsed.is_discarded()) throw GatewayJsonError("The JSON text cannot be read.");
    if (!parsed.is_object()) throw GatewayJsonError("Expected a JSON object.");
    return parsed;
}

Map gatewayPort(std::string_view text) {
    const std::string trimmed = trim(text);
    std::string_view digits = trimmed;
    // A leading sign as whole-number reading allows it; the store refuses what is out of range.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+' || (digits.front() == '-' && trimmed.front() == '+')) return Map();
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return Map();
    return value;
}

Map gatewaySavePayload(std::string_view channel, std::string_view type, const GatewayFields& fields) {
    const auto trimmed = [&fields](std::string_view key) { return trimmedField(fields, key); };
    Map config = Map::object();
    if (type == "smtp") {
        config["host"] = trimmed("host");
        config["port"] = gatewayPort(fieldText(fields, "port"));
        config["encryption"] = trimmed("encryption");
        config["fromName"] = trimmed("fromName");
        config["fromEmail"] = trimmed("fromEmail");
    } else if (type == "api") {
        config["url"] = trimmed("url");
        config["method"] = toLowerAscii(trimmed("method"));
        for (const char* key : {"recipientParameter", "messageParameter", "subjectParameter", "senderId",
                                "senderParameter", "apiKeyHeader"}) {
            config[key] = trimmed(key);
        }
        config["headers"] = gatewayJsonObject(fieldText(fields, "headersJson"));
        config["parameters"] = gatewayJsonObject(fieldText(fields, "parametersJson"));
    } else if (type == "meta_cloud") {
        config["phoneNumberId"] = trimmed("phoneNumberId");
        config["businessAccountId"] = trimmed("businessAccountId");
        config["apiVersion"] = trimmed("apiVersion");
        config["templates"] = gatewayJsonObject(fieldText(fields, "templatesJson"));
    }

    // Credentials are write-only: a field left empty keeps what is stored.
    Map secrets = Map::object();
    if (const std::string username = trimmed("username"); !username.empty()) secrets["username"] = username;
    for (const char* key : {"password", "apiKey", "token"}) {
        if (const std::string& typed = fieldText(fields, key); !typed.empty()) secrets[key] = typed;
    }
    if (type == "meta_cloud") {
        if (const std::string& token = fieldText(fields, "token"); !token.empty()) secrets["accessToken"] = token;
    }

    return Map{{"channel", channel},
               {"type", type},
               {"provider", trimmed("provider")},
               {"config", std::move(config)},
               {"secrets", std::move(secrets)}};
}

GatewayDialogActions gatewayDialogActions(bool busy, bool saved, bool mayTest, std::string_view recipient,
                                          bool changed, bool active) {
    GatewayDialogActions actions;
    actions.cancel = !busy;
    actions.testConnection = !busy && saved && mayTest;
    actions.save = !busy && changed;
    // The first reason in the order a librarian meets them.
    if (busy) {
        actions.sendTestBlocker = SendTestBlocker::busy;
    } else if (!mayTest) {
        actions.sendTestBlocker = SendTestBlocker::permission;
    } else if (!saved) {
        actions.sendTestBlocker = SendTestBlocker::unsaved;
    } else if (!active) {
        actions.sendTestBlocker = SendTestBlocker::unverified;
    } else if (trimView(recipient).empty()) {
        actions.sendTestBlocker = SendTestBlocker::recipient;
    }
    actions.sendTest = actions.sendTestBlocker == SendTestBlocker::none;
    return actions;
}

std::vector<std::string_view> gatewayFieldChoices(std::string_view key) {
    if (key == "encryption") return {"none", "ssl", "tls"};
    return {};
}

}  // namespace shelvora::notification_management
