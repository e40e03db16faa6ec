#include <string>

#include <gtest/gtest.h>

#include "core/errors/errors.h"
#include "core/utils/base64.h"
#include "sqlite_notification_service_fixture.h"
#include "support/error_text.h"
#include "support/loopback_smtp_server.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::kTenant;
using testing::LoopbackSmtpServer;
using testing::messageOf;
using Json = nlohmann::ordered_json;

// E-mail through a real mail server on 127.0.0.1 (python3-aiosmtpd).
class SmtpSendingTest : public testing::SqliteNotificationServiceTest {
protected:
    SmtpSendingTest() {
        addMember({});
        settings.smtpTimeout = std::chrono::seconds(10);
        service = std::make_unique<SqliteNotificationManagementService>(*_store, settings);
    }

    // The body of the one part of a received message (base64 after the blank line).
    static std::string decodedBody(const std::string& content) {
        const auto start = content.find("\r\n\r\n");
        std::string encoded;
        for (const char c : content.substr(start == std::string::npos ? content.size() : start + 4)) {
            if (c != '\r' && c != '\n') encoded += c;
        }
        return base64Decode(encoded).value_or("<not base64>");
    }
};

#define REQUIRE_SMTP_SERVER(server) \
    if (!(server).available()) GTEST_SKIP() << "python3-aiosmtpd is not installed"

TEST_F(SmtpSendingTest, AQueuedEmailReachesTheServerWithItsLoginSubjectAndBody) {
    LoopbackSmtpServer smtp("desk", "secret-1");
    REQUIRE_SMTP_SERVER(smtp);
    // A plain-text login is allowed to a server on this computer only.
    activate(smtpGateway(smtp.port(), "none", Json{{"username", "desk"}, {"password", "secret-1"}}));
    exec("UPDATE members SET full_name = 'Ádá Reader' WHERE id = 'm-1'");
    const std::string id = queue("email", "src-1");

    service->processPending(kTenant);

    ASSERT_EQ(delivery(id)["status"], "sent") << delivery(id).dump();
    const auto messages = smtp.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mailFrom, "desk@library.example");
    EXPECT_EQ(messages[0].recipients, std::vector<std::string>{"ada@example.org"});
    EXPECT_NE(messages[0].content.find("To: <ada@example.org>"), std::string::npos);
    EXPECT_NE(messages[0].content.find("From: City Library <desk@library.example>"), std::string::npos);
    EXPECT_NE(messages[0].content.find("Content-Type: text/plain; charset=UTF-8"), std::string::npos);
    EXPECT_EQ(decodedBody(messages[0].content) + "", delivery(id)["rendered_body"].get<std::string>());
    EXPECT_EQ(smtp.commands(), (std::vector<std::string>{"EHLO", "AUTH", "MAIL"}));
}

TEST_F(SmtpSendingTest, TheConnectionTestSignsInWithoutSendingMailAndAWrongPasswordFails) {
    LoopbackSmtpServer smtp("desk", "secret-1");
    REQUIRE_SMTP_SERVER(smtp);
    service->saveGateway(kTenant, smtpGateway(smtp.port(), "none", Json{{"username", "desk"}, {"password", "wrong"}}));
    EXPECT_EQ(messageOf<StateError>([&] { service->testGateway(kTenant, "email"); }),
              "Gateway test failed. Check the provider settings and network access.");
    EXPECT_EQ(rows("SELECT active FROM local_notification_gateways")[0]["active"], 0);

    service->saveGateway(kTenant, smtpGateway(smtp.port(), "none", Json{{"password", "secret-1"}}));
    service->testGateway(kTenant, "email");
    EXPECT_EQ(rows("SELECT active FROM local_notification_gateways")[0]["active"], 1);
    EXPECT_TRUE(smtp.messages().empty());
    for (const auto& command : smtp.commands()) EXPECT_NE(command, "MAIL");
}

TEST_F(SmtpSendingTest, AServerThatDemandsStartTlsButOffersNoneIsNeverSentTheMessage) {
    LoopbackSmtpServer smtp;
    REQUIRE_SMTP_SERVER(smtp);
    activate(smtpGateway(smtp.port(), "tls"));
    const std::string id = queue("email", "src-1");
    service->processPending(kTenant);
    EXPECT_NE(delivery(id)["status"], "sent");
    EXPECT_TRUE(smtp.messages().empty());
}

TEST_F(SmtpSendingTest, ALineBreakInTheSubjectIsRefusedAndNothingIsSent) {
    LoopbackSmtpServer smtp;
    REQUIRE_SMTP_SERVER(smtp);
    activate(smtpGateway(smtp.port(), "none"));
    const std::string id = queue("email", "src-1");
    exec("UPDATE local_notification_deliveries SET rendered_subject = ? WHERE id = ?",
         {"Notice\r\nBcc: everyone@example.org", id});
    service->processPending(kTenant);
    EXPECT_EQ(delivery(id)["status"], "failed");
    EXPECT_EQ(delivery(id)["failure_reason"], "The notification subject cannot contain line breaks.");
    EXPECT_TRUE(smtp.messages().empty());
}

TEST_F(SmtpSendingTest, APlainTextLoginToAnotherComputerIsRefusedBeforeAnyConnection) {
    // Saved by an older version, before the store refused this combination.
    activate(smtpGateway(2525, "tls", Json{{"username", "desk"}, {"password", "secret-1"}}));
    exec("UPDATE local_notification_gateways SET public_config_json = json_set(public_config_json, "
         "'$.encryption', 'none', '$.host', 'mail.example.org')");
    const std::string id = queue("email", "src-1");
    service->processPending(kTenant);
    EXPECT_EQ(delivery(id)["status"], "failed");
    EXPECT_EQ(delivery(id)["failure_reason"],
              "SMTP sign-in needs TLS or SSL encryption unless the server runs on this computer.");
    EXPECT_EQ(messageOf<StateError>([&] { service->testGateway(kTenant, "email"); }),
              "Gateway test failed. Check the provider settings and network access.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
