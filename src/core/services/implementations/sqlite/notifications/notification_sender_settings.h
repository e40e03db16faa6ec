#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace shelvora {

// Where and how long the local notification senders talk to providers.
struct NotificationSenderSettings {
    // Deployment setting naming Meta's Graph endpoint (tests point it at a local server).
    static constexpr const char* kGraphUrlSetting = "SHELVORA_WHATSAPP_GRAPH_URL";
    static constexpr const char* kDefaultGraphUrl = "https://graph.facebook.com";

    std::string graphBaseUrl = kDefaultGraphUrl;
    std::chrono::milliseconds gatewayTimeout{10000};   // an HTTP gateway's answer
    std::chrono::milliseconds whatsappTimeout{15000};  // a WhatsApp message
    std::chrono::milliseconds probeTimeout{10000};     // every connection test
    std::chrono::milliseconds smtpConnectTimeout{10000};
    std::chrono::milliseconds smtpTimeout{60000};  // one whole mail dialogue

    // The defaults with the Graph endpoint from the deployment setting, when set.
    static NotificationSenderSettings fromEnvironment();
};

}  // namespace shelvora
