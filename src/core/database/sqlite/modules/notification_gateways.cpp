// Sending gateways (one per channel) with their encrypted credentials, and members' WhatsApp
// consent.

#include <algorithm>
#include <array>
#include <charconv>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/notification_internal.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora {

using namespace notification_detail;

namespace {

constexpr std::array<std::string_view, 19> kPublicKeys = {
    "url",          "method",           "host",           "port",          "encryption",
    "fromEmail",    "fromName",         "senderId",       "senderParameter", "recipientParameter",
    "messageParameter", "subjectParameter", "apiKeyHeader", "parameters",    "headers",
    "phoneNumberId", "businessAccountId", "apiVersion",   "templates"};

constexpr std::array<std::string_view, 5> kSecretKeys = {"username", "password", "token", "apiKey", "accessToken"};

// Header names that carry credentials; those belong in the protected fields.
constexpr std::array<std::string_view, 4> kCredentialHeaders = {"authorization", "cookie", "proxy-authorization",
                                                                "x-api-key"};

constexpr std::size_t kMaxEntries = 20;
constexpr std::size_t kMaxEntryKeyLength = 80;
constexpr std::size_t kMaxEntryValueLength = 500;

template <std::size_t N>
bool isGatewayValueOneOf(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // lower case, without brackets
    bool hasUserInfo = false;
};

// An absolute address with an authority ("scheme://host[:port][/...]"); none for anything else,
// also for blanks or control characters anywhere in it.
std::optional<UrlParts> parseAbsoluteUrl(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return std::nullopt;
    }
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    UrlParts parts;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && (i == 0 || !other)) return std::nullopt;
    }
    parts.scheme = toLowerAscii(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    if (!startsWith(rest, "//")) return std::nullopt;
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        parts.hasUserInfo = true;
        authority.remove_prefix(at + 1);
    }
    std::string_view port;
    if (startsWith(authority, "[")) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        parts.host = toLowerAscii(authority.substr(1, close - 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') return std::nullopt;
        if (!after.empty()) port = after.substr(1);
    } else {
        const auto portColon = authority.find(':');
        parts.host = toLowerAscii(authority.substr(0, portColon));
        if (portColon != std::string_view::npos) port = authority.substr(portColon + 1);
    }
    if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    return parts;
}

// This computer: "localhost", 127.0.0.0/8 or ::1.
bool isLoopbackHost(std::string_view rawHost) {
    const std::string host = toLowerAscii(trim(rawHost));
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    const auto octets = split(host, '.');
    if (octets.size() != 4) return false;
    for (const auto& octet : octets) {
        int value = -1;
        const auto [end, error] = std::from_chars(octet.data(), octet.data() + octet.size(), value);
        if (octet.empty() || octet.size() > 3 || error != std::errc() || end != octet.data() + octet.size() ||
            value > 255) {
            return false;
        }
    }
    return octets.front() == "127";
}

std::optional<long long> gatewayWholeNumber(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (!value.is_string()) return std::nullopt;
    const std::string text = trim(value.get<std::string>());
    long long parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return parsed;
}

// The checked key/value object of "headers" or "parameters".
Json keyValueObject(const Json& value, const std::string& name, bool headers) {
    if (value.is_null()) return Json::object();
    if (!value.is_object()) refuse(name + " must be a key/value object.");
    if (value.size() > kMaxEntries) refuse(name + " may contain no more than 20 entries.");
    Json kept = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string key = trim(it.key());
        const std::string text = trim(textOf(*it).value_or(""));
        const std::size_t keyLength = codePointCount(key);
        if (keyLength < 1 || keyLength > kMaxEntryKeyLength || codePointCount(text) > kMaxEntryValueLength ||
            hasLineBreak(key) || hasLineBreak(text)) {
            refuse(name + " contains an invalid entry.");
        }
        if (headers && isGatewayValueOneOf(kCredentialHeaders, toLowerAscii(key))) {
            refuse("Credentials must use the protected API token or API key fields.");
        }
        kept[key] = text;
    }
    return kept;
}

Json decryptSecrets(const std::string& encrypted) {
    if (encrypted.empty()) return Json::object();
    return NotificationManagementModule::decodeMap(SecurityService::decryptString(encrypted));
}

bool hasValue(const Json& secrets, const char* key) { return !isBlank(textOr(secrets, key)); }

// Every text of the settings is measured before any other work on it; like every other refusal of
// the settings, a cap is an argument refusal.
void requireGatewayTextCaps(const Json& config) try {
    using text_shape::kMaxNameLength;
    StoreAccess::requireTextCaps(config, {{"url", "Gateway URL", text_shape::kMaxAddressLength},
                                          {"method", "Gateway method", kMaxNameLength},
                                          {"host", "SMTP host", kMaxNameLength},
                                          {"port", "SMTP port", kMaxNameLength},
                                          {"encryption", "SMTP encryption", kMaxNameLength},
                                          {"fromEmail", "Sender email", text_shape::kMaxEmailLength},
                                          {"fromName", "Sender name", kMaxNameLength},
                                          {"senderId", "Sender ID", kMaxNameLength},
                                          {"senderParameter", "Sender parameter name", kMaxNameLength},
                                          {"recipientParameter", "Recipient parameter name", kMaxNameLength},
                                          {"messageParameter", "Message parameter name", kMaxNameLength},
                                          {"subjectParameter", "Subject parameter name", kMaxNameLength},
                                          {"apiKeyHeader", "API key header", kMaxNameLength},
                                          {"phoneNumberId", "Phone number ID", kMaxNameLength},
                                          {"businessAccountId", "Business account ID", kMaxNameLength},
                                          {"apiVersion", "API version", kMaxNameLength}});
    const Json& templates = valueAt(config, "templates");
    if (!templates.is_object()) return;
    for (auto it = templates.begin(); it != templates.end(); ++it) {
        if (codePointCount(it.key()) > kMaxNameLength ||
            (it->is_string() && codePointCount(it->get_ref<const std::string&>()) > kMaxNameLength)) {
            refuse("Template names cannot exceed 255 characters.");
        }
    }
} catch (const StateError& tooLong) {
    refuse(tooLong.what());
}

}  // namespace

NotificationManagementModule::Json NotificationManagementModule::sanitizeLocalGatewayConfig(const Json& config) {
    Json kept = Json::object();
    if (config.is_object()) {
        for (auto it = config.begin(); it != config.end(); ++it) {
            if (isGatewayValueOneOf(kPublicKeys, it.key())) kept[it.key()] = *it;
        }
    }
    kept["headers"] = keyValueObject(valueAt(kept, "headers"), "headers", true);
    kept["parameters"] = keyValueObject(valueAt(kept, "parameters"), "parameters", false);
    return kept;
}

void NotificationManagementModule::validateLocalGateway(std::string_view channel, std::string_view type,
                                                        const Json& config) {
    if (type == "smtp") {
        if (channel != "email") refuse("SMTP is available only for email.");
        const std::string host = trim(textOr(config, "host"));
        const auto port = gatewayWholeNumber(valueAt(config, "port"));
        const std::string fromEmail = trim(textOr(config, "fromEmail"));
        if (host.empty() || !port || fromEmail.empty()) refuse("SMTP host, port, and sender email are required.");
        if (*port < 1 || *port > 65535) refuse("Enter a valid SMTP port.");
        if (text_shape::longerThan(fromEmail, text_shape::kMaxEmailLength) || !text_shape::isEmailShape(fromEmail)) refuse("Enter a valid SMTP sender email address.");
        const std::string encryption = textAt(config, "encryption").value_or("none");
        if (encryption != "none" && encryption != "tls" && encryption != "ssl") {
            refuse("SMTP encryption must be None, TLS, or SSL.");
        }
        return;
    }
    if (type == "meta_cloud") {
        if (channel != "whatsapp") refuse("Meta Cloud API is available only for WhatsApp.");
        // "v19.0": a "v", two or three digits, a dot and one or two digits.
        const std::string version = textOr(config, "apiVersion");
        const auto dot = version.find('.');
        const bool versionValid = version.size() > 1 && version[0] == 'v' && dot != std::string::npos &&
                                  text_shape::isDigits(std::string_view(version).substr(1, dot - 1), 2, 3) &&
                                  text_shape::isDigits(std::string_view(version).substr(dot + 1), 1, 2);
        const bool valid = versionValid && text_shape::isDigits(textOr(config, "phoneNumberId"), 5, 30) &&
                           text_shape::isDigits(textOr(config, "businessAccountId"), 5, 30) &&
                           valueAt(config, "templates").is_object();
        if (!valid) {
            refuse("Meta phone number ID, business account ID, API version, and approved template mappings are "
                   "required.");
        }
        return;
    }
    if (type == "api") {
        if (channel == "whatsapp") refuse("WhatsApp supports only the direct Meta Cloud API gateway.");
        const auto url = parseAbsoluteUrl(textOr(config, "url"));
        // HTTPS for every outside provider; plain HTTP only to a gateway on this computer.
        const bool secure = url && !url->host.empty() &&
                            (url->scheme == "https" || (url->scheme == "http" && isLoopbackHost(url->host)));
        if (!secure) refuse("API gateway URL must be a valid HTTPS address.");
        // Credentials in the address would be kept and shown in the clear.
        if (url->hasUserInfo) refuse("Credentials must use the protected API token or API key fields.");
        if (trim(textOr(config, "recipientParameter")).empty() || trim(textOr(config, "messageParameter")).empty()) {
            refuse("Recipient and message parameter names are required.");
        }
        const std::string method = toUpperAscii(textAt(config, "method").value_or("POST"));
        if (method != "GET" && method != "POST" && method != "PUT" && method != "PATCH") {
            refuse("The API method is not supported.");
        }
    }
}

NotificationManagementModule::Json NotificationManagementModule::saveNotificationGatewayData(
    const std::string& tenantId, const NotificationGatewayPayload& payload) {
    requirePermission(kPermissionGateways);
    const std::string& channel = payload.channel;
    const std::string& type = payload.type;
    if (channel != "email" && channel != "sms" && channel != "whatsapp") refuse("Choose Email, SMS, or WhatsApp.");
    if (type != "smtp" && type != "api" && type != "meta_cloud") {
        refuse("Standalone setup supports your own SMTP or API gateway.");
    }
    if (!payload.config.is_object()) refuse("Gateway settings must be a key/value object.");
    if (!payload.secrets.is_object()) refuse("Gateway credentials must be a key/value object.");
    requireGatewayTextCaps(payload.config);
    const Json config = sanitizeLocalGatewayConfig(payload.config);
    validateLocalGateway(channel, type, config);

    // Only the protected keys are kept; an empty value removes that stored secret.
    Json sentSecrets = Json::object();
    for (auto it = payload.secrets.begin(); it != payload.secrets.end(); ++it) {
        if (!isGatewayValueOneOf(kSecretKeys, it.key()) || it->is_null()) continue;
        const std::string value = textOf(*it).value_or("");
        if (codePointCount(value) > kMaxSecretLength) refuse("A protected gateway credential is invalid.");
        sentSecrets[it.key()] = value;
    }

    prepare();
    const std::string stamp = nowText();
    const auto actor = _database.currentActorId();
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto current = db.queryOne(
            "SELECT * FROM local_notification_gateways WHERE tenant_id = ? AND channel = ? LIMIT 1", {tenantId, channel});
        std::optional<std::string> encrypted = current ? textAt(*current, "encrypted_secret") : std::nullopt;
        // Write-only secrets: the dialog sends what was typed, merged over what is stored.
        Json secrets = decryptSecrets(encrypted.value_or(""));
        for (auto it = sentSecrets.begin(); it != sentSecrets.end(); ++it) {
            if (it->get_ref<const std::string&>().empty()) {
                secrets.erase(it.key());
            } else {
                secrets[it.key()] = *it;
            }
        }
        if (type == "smtp" && textAt(config, "encryption").value_or("none") == "none" &&
            (hasValue(secrets, "username") || hasValue(secrets, "password")) &&
            !isLoopbackHost(textOr(config, "host"))) {
            refuse("SMTP sign-in needs TLS or SSL encryption unless the server runs on this computer.");
        }
        if (!sentSecrets.empty()) {
            encrypted = secrets.empty() ? std::nullopt
                                        : std::optional<std::string>(SecurityService::encryptString(secrets.dump()));
        }

        const std::string id = current ? textOr(*current, "id") : SecurityService::generateUuidV7();
        const std::string createdAt = current ? textAt(*current, "created_at").value_or(stamp) : stamp;
        db.execute(
            "INSERT OR REPLACE INTO local_notification_gateways (id, tenant_id, channel, gateway_type, provider, "
            "active, public_config_json, encrypted_secret, verified_at, updated_by, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, 0, ?, ?, NULL, ?, ?, ?)",
            {id, tenantId, channel, type, payload.provider, config.dump(), encrypted, actor, createdAt, stamp});

        auto record = auditRecord(current ? id : channel, "notification_gateway", current ? "UPDATE" : "CREATE", tenantId);
        if (current) {
            record.oldValues = Json{{"channel", valueAt(*current, "channel")},
                                    {"gateway_type", valueAt(*current, "gateway_type")},
                                    {"provider", valueAt(*current, "provider")},
                                    {"active", valueAt(*current, "active")}};
        }
        record.newValues = Json{{"channel", channel}, {"gateway_type", type},
                                {"provider", payload.provider ? Json(*payload.provider) : Json()},
                                {"active", 0}, {"config", config}};
        _database.audit().recordAudit(db, record);
    });
    _database.markAsDirty();
    return Json{{"message", "Gateway settings saved. Test the connection to activate it."}};
}

std::optional<NotificationManagementModule::Json> NotificationManagementModule::getNotificationGatewayPrivateData(
    const std::string& tenantId, const std::string& channel, bool activeOnly) {
    prepare();
    auto row = _database.withConnection([&](sqlite::Connection& db) {
        return db.queryOne(std::string("SELECT * FROM local_notification_gateways WHERE tenant_id = ? AND channel = ?") +
                               (activeOnly ? " AND active = 1" : "") + " LIMIT 1",
                           {tenantId, channel});
    });
    if (!row) return std::nullopt;
    (*row)["config"] = decodeMap(valueAt(*row, "public_config_json"));
    (*row)["secrets"] = decryptSecrets(textOr(*row, "encrypted_secret"));
    return row;
}

void NotificationManagementModule::markNotificationGatewayVerifiedData(const std::string& tenantId,
                                                                       const std::string& channel) {
    requirePermission(kPermissionTests);
    _database.init();
    const std::string stamp = nowText();
    const auto actor = _database.currentActorId();
    _database.executeTransaction([&](sqlite::Connection& db) {
        db.execute(
            "UPDATE local_notification_gateways SET verified_at = ?, active = 1, updated_by = ? "
            "WHERE tenant_id = ? AND channel = ?",
            {stamp, actor, tenantId, channel});
        auto record = auditRecord(channel, "notification_gateway", "VERIFY", tenantId);
        record.newValues = Json{{"channel", channel}, {"active", true}, {"verified", true}};
        _database.audit().recordAudit(db, record);
    });
    _database.markAsDirty();
}

void NotificationManagementModule::confirmLocalWhatsAppConsentData(const std::string& tenantId,
                                                                   const std::vector<std::string>& memberIds) {
    std::vector<std::string> ids;
    for (const auto& raw : memberIds) {
        std::string id = trim(raw);
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    }
    if (ids.empty()) return;
    prepare();
    const std::string stamp = nowText();
    _database.executeTransaction([&](sqlite::Connection& db) {
        for (const auto& id : ids) {
            db.execute(
                "INSERT INTO local_notification_preferences (tenant_id, member_id, whatsapp_enabled, updated_at) "
                "VALUES (?, ?, 1, ?) ON CONFLICT(tenant_id, member_id) DO UPDATE SET whatsapp_enabled = 1, "
                "updated_at = excluded.updated_at",
                {tenantId, id, stamp});
        }
    });
    _database.markAsDirty();
}

}  // namespace shelvora
