#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/services/implementations/sqlite/notifications/notification_sender_settings.h"

namespace shelvora {

class HttpClient;

// WhatsApp messages through Meta's Cloud API and SMS or e-mail through a configurable HTTP
// gateway, with the connection tests of both, over one HttpClient (HTTPS, or plain HTTP to this
// computer only).
//
// `gateway` is the store's private gateway row ("config" and decrypted "secrets"). Settings and
// mappings that do not read are refused with StateError or std::invalid_argument before any
// request; an answer outside 2xx throws HttpStatusError with "Provider returned <status>." or
// "Meta provider rejected the message.", a transport failure HttpTransportError.
class HttpNotificationSender {
public:
    HttpNotificationSender(HttpClient& client, NotificationSenderSettings settings);

    void sendWhatsApp(const nlohmann::ordered_json& gateway, const std::string& recipient,
                      const std::string& deliveryId, const std::string& body, const std::string& eventKey,
                      const std::string& subject);
    void sendApi(const nlohmann::ordered_json& gateway, const std::string& channel, const std::string& recipient,
                 const std::string& deliveryId, const std::string& body, const std::string& subject);

    // Reads the phone number and business account through the Graph API; any answer outside 2xx
    // fails.
    void probeMeta(const nlohmann::ordered_json& gateway);
    // A HEAD request with the gateway's own headers; any answer outside 2xx fails (a 401 means
    // the credentials are wrong, a 404 that the address is).
    void probeApi(const nlohmann::ordered_json& gateway);

private:
    HttpClient& _client;
    NotificationSenderSettings _settings;
};

}  // namespace shelvora
