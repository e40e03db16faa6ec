#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_environment.h"

namespace shelvora::testing {

// A real mail server (Debian's python3-aiosmtpd) on 127.0.0.1, started for one test and stopped
// by the destructor. available() is false when Python or aiosmtpd is missing; tests then skip.
class LoopbackSmtpServer {
public:
    struct Message {
        std::string mailFrom;
        std::vector<std::string> recipients;
        std::string content;  // the whole message as received
    };

    // How the server misbehaves, for tests of a sender's failures.
    struct Behaviour {
        // The first RCPT of this address gets 550; later ones are taken.
        std::optional<std::string> refuseRecipientOnce;
        // Every message gets 552 (too big) after its data.
        bool refuseData = false;
        // The server waits this many seconds after a message's data before answering.
        double stallAfterData = 0;
    };

    // With a user name and password the server requires that login.
    explicit LoopbackSmtpServer(std::optional<std::string> user = std::nullopt,
                                std::optional<std::string> password = std::nullopt);
    explicit LoopbackSmtpServer(const Behaviour& behaviour);
    ~LoopbackSmtpServer();
    LoopbackSmtpServer(const LoopbackSmtpServer&) = delete;
    LoopbackSmtpServer& operator=(const LoopbackSmtpServer&) = delete;

    bool available() const { return _port != 0; }
    std::uint16_t port() const { return _port; }
    std::vector<Message> messages() const;
    // The commands the server received, in order ("EHLO", "AUTH", "MAIL").
    std::vector<std::string> commands() const;

private:
    void launch(std::vector<std::string> options);

    TemporaryDirectory _folder;
    pid_t _pid = -1;
    int _stdin = -1;
    std::uint16_t _port = 0;
};

}  // namespace shelvora::testing
