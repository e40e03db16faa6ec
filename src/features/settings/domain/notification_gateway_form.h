#pragma once

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "features/settings/domain/notification_rules.h"

namespace shelvora::notification_management {

// The gateway dialog's 25 text fields, in the order the fingerprint lists them.
inline constexpr std::array<std::string_view, 25> kGatewayFieldKeys = {
    "provider",      "host",           "port",       "encryption",         "username",
    "password",      "fromName",       "fromEmail",  "url",                "method",
    "token",         "apiKey",         "apiKeyHeader", "senderId",         "senderParameter",
    "recipientParameter", "messageParameter", "subjectParameter", "headersJson", "parametersJson",
    "phoneNumberId", "businessAccountId", "apiVersion", "templatesJson",    "recipient",
};

using GatewayFields = std::map<std::string, std::string, std::less<>>;

// A JSON field that is not a JSON object; nothing is sent.
class GatewayJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The gateway record of a channel: the first of the overview's "gateways" with that channel.
const Map* gatewayOfChannel(const Map& gateways, std::string_view channel);
// "active" true or 1.
bool gatewayIsActive(const Map& record);
// "verifiedAt", else "verified_at", is present.
bool gatewayWasVerified(const Map& record);
// "hasSecret" true, or "secret_configured" true or 1.
bool gatewayHasSecret(const Map& record);
// The tile's name of a configured gateway: "provider", else "type", else "gateway_type".
std::string gatewayTileName(const Map& record);

// The types the dialog offers for the channel: "platform" first, in cloud mode only, for e-mail
// and SMS; "smtp" for e-mail; "api" for e-mail and SMS; "meta_cloud" for WhatsApp.
std::vector<std::string> gatewayTypesFor(std::string_view channel, bool cloud);
// The type the dialog opens with (`record` null for a new gateway). Local mode has no platform
// gateway: a stored one opens as "smtp" for e-mail and "api" for the other channels.
std::string initialGatewayType(const Map& record, std::string_view channel, bool cloud);

std::string gatewayDefaultValue(std::string_view key);
// Every field as the dialog opens over the record (null: a new gateway). Secrets are never in
// the record, so the secret fields and "username" start empty.
GatewayFields initialGatewayFields(const Map& record);
// The type and every field but "recipient", trimmed, as "key:value" joined with "|".
std::string gatewayFingerprint(std::string_view type, const GatewayFields& fields);

// One input of the dialog, in the order the type shows them.
struct GatewayFormField {
    std::string_view key;
    bool required = false;
    bool secret = false;
    int lines = 1;
    bool besideNext = false;  // shares a row with the next field
    bool leftToRight = false;  // addresses, numbers, JSON and tokens read left to right everywhere
    bool choice = false;       // one of gatewayFieldChoices(key), never free text
};
// The stored values a choice field offers, in the order shown: SMTP encryption is "none", "ssl"
// (TLS from the first byte) or "tls" (STARTTLS).
std::vector<std::string_view> gatewayFieldChoices(std::string_view key);
std::vector<GatewayFormField> gatewayFormFields(std::string_view type, std::string_view channel);
// The keys of the shown required fields that are empty after trimming.
std::vector<std::string> missingGatewayFields(std::string_view type, std::string_view channel,
                                              const GatewayFields& fields);

// A JSON field's object: "{}" when blank, otherwise the text parsed; GatewayJsonError otherwise.
Map gatewayJsonObject(const std::string& text);
// The trimmed text as a whole number, else null.
Map gatewayPort(std::string_view text);
// What "Save" sends: "channel", "type", "provider", "config" of the type and "secrets" with
// only the credentials typed in. Throws GatewayJsonError for a JSON field that is not an object.
Map gatewaySavePayload(std::string_view channel, std::string_view type, const GatewayFields& fields);

// Which of the dialog's actions may be pressed.
// What keeps "Send test message" from running, shown beside the button; none when it can run.
enum class SendTestBlocker { none, busy, permission, unsaved, unverified, recipient };
struct GatewayDialogActions {
    bool cancel = false;
    bool testConnection = false;
    bool sendTest = false;
    bool save = false;
    SendTestBlocker sendTestBlocker = SendTestBlocker::none;
};
// `active`: the saved gateway passed its connection test (a test message goes only through an
// active gateway).
GatewayDialogActions gatewayDialogActions(bool busy, bool saved, bool mayTest, std::string_view recipient,
                                          bool changed, bool active);

}  // namespace shelvora::notification_management
