#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/services/implementations/sqlite/notifications/notification_send_error.h"
#include "core/services/implementations/sqlite/notifications/smtp_notification_sender.h"
#include "core/utils/base64.h"
#include "support/loopback_smtp_server.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::LoopbackSmtpServer;

#define REQUIRE_SMTP_SERVER(server) \
    if (!(server).available()) GTEST_SKIP() << "python3-aiosmtpd is not installed"

Json gatewayOn(std::uint16_t port, const std::string& fromName = "City Library") {
    return Json{{"channel", "email"},
                {"gateway_type", "smtp"},
                {"config", {{"host", "127.0.0.1"},
                            {"port", std::to_string(port)},
                            {"encryption", "none"},
                            {"fromEmail", "desk@library.example"},
                            {"fromName", fromName}}},
                {"secrets", Json::object()}};
}

class SmtpAttachment : public ::testing::Test {
protected:
    SmtpAttachment() {
        std::ofstream(file, std::ios::binary) << bytes;
        settings.smtpTimeout = std::chrono::seconds(10);
    }

    // The stage of the refusal, or nothing when the message was taken.
    std::optional<MailSendStage> send(std::uint16_t port, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        try {
            SmtpNotificationSender(settings).sendWithAttachment(gatewayOn(port), "ada@example.org", "Body",
                                                                "Subject", {file, "report.pdf", "application/pdf"},
                                                                timeout);
        } catch (const NotificationSendError& error) {
            return error.stage();
        }
        return std::nullopt;
    }

    testing::TemporaryDirectory folder;
    std::filesystem::path file = folder.path() / "report.pdf";
    std::string bytes = std::string("%PDF-1.7\n") + std::string(100000, '\xE2');
    NotificationSenderSettings settings;
};

TEST_F(SmtpAttachment, TheFileTravelsAsABase64PartUnderItsNameWithEncodedHeaders) {
    LoopbackSmtpServer smtp;
    REQUIRE_SMTP_SERVER(smtp);
    SmtpNotificationSender(settings).sendWithAttachment(gatewayOn(smtp.port(), "গ্রন্থাগার"), "ada@example.org",
                                                        "রিপোর্ট — Ready", "নির্ধারিত রিপোর্টিং: Daily",
                                                        {file, "রিপোর্ট.pdf", "application/pdf"},
                                                        std::chrono::seconds(10));
    const auto messages = smtp.messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& content = messages[0].content;
    EXPECT_NE(content.find("Content-Type: multipart/mixed; boundary="), std::string::npos);
    EXPECT_NE(content.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(content.find("From: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(content.find("filename*=UTF-8''%E0%A6%B0"), std::string::npos);
    const auto start = content.find("\r\n\r\n", content.find("Content-Disposition: attachment")) + 4;
    std::string encoded;
    std::size_t longest = 0;
    std::size_t line = 0;
    for (const char c : content.substr(start, content.find("\r\n--", start) - start)) {
        if (c == '\n') line = 0;
        if (c == '\r' || c == '\n') continue;
        longest = std::max(longest, ++line);
        encoded += c;
    }
    EXPECT_EQ(longest, 76u);
    EXPECT_EQ(base64Decode(encoded), bytes);
}

TEST_F(SmtpAttachment, ARefusalTellsHowFarTheDialogueGot) {
    struct Case {
        const char* name;
        LoopbackSmtpServer::Behaviour behaviour;
        std::chrono::milliseconds timeout;
        MailSendStage stage;
    };
    const std::vector<Case> cases = {
        {"550 at RCPT", {.refuseRecipientOnce = "ada@example.org"}, std::chrono::seconds(10),
         MailSendStage::RecipientRefused},
        {"552 after the data", {.refuseData = true}, std::chrono::seconds(10), MailSendStage::NotSent},
        {"no answer after the data", {.stallAfterData = 5.0}, std::chrono::milliseconds(1500),
         MailSendStage::AwaitingFinalReply},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackSmtpServer smtp(c.behaviour);
        REQUIRE_SMTP_SERVER(smtp);
        EXPECT_EQ(send(smtp.port(), c.timeout), c.stage);
    }
    // Nobody listening: the connection is refused before anything went out.
    std::uint16_t closedPort = 0;
    {
        LoopbackSmtpServer smtp;
        closedPort = smtp.port();
    }
    EXPECT_EQ(send(closedPort), MailSendStage::NotSent);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
