#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/services/implementations/sqlite/notifications/notification_sender_settings.h"

namespace shelvora {

// E-mail through a library's own SMTP server (libcurl): TLS from the first byte for "ssl", no
// encryption for "none" (a login then only to a server on this computer), STARTTLS required for
// anything else; server certificates are always verified.
//
// `gateway` is the store's private gateway row ("config" and decrypted "secrets"). Settings that
// do not read, a line break in an address or subject, and a plain-text login to another computer
// are refused with StateError or std::invalid_argument before any connection; a server that does
// not take the message throws NotificationSendError, whose stage tells whether it may have gone.
class SmtpNotificationSender {
public:
    explicit SmtpNotificationSender(NotificationSenderSettings settings);

    // One plain-text message to one recipient.
    void send(const nlohmann::ordered_json& gateway, const std::string& recipient, const std::string& body,
              const std::string& subject) const;
    // One message with one file attached (multipart/mixed), the whole dialogue within `timeout`.
    struct Attachment {
        std::filesystem::path path;
        std::string fileName;
        std::string mime;
    };
    void sendWithAttachment(const nlohmann::ordered_json& gateway, const std::string& recipient,
                            const std::string& body, const std::string& subject, const Attachment& attachment,
                            std::chrono::milliseconds timeout) const;
    // Greets the server, upgrades to TLS as configured and signs in, then hangs up: no mail.
    void probe(const nlohmann::ordered_json& gateway) const;

private:
    NotificationSenderSettings _settings;
};

}  // namespace shelvora
