#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/errors.h"
#include "sqlite_notification_service_fixture.h"
#include "support/error_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::FakeHttpRequest;
using testing::FakeHttpResponse;
using testing::kTenant;
using testing::messageOf;
using Json = nlohmann::ordered_json;

constexpr const char* kNoPermission = "You do not have permission to perform this notification action.";
constexpr const char* kTestFailed = "Gateway test failed. Check the provider settings and network access.";

class NotificationManagementServiceTest : public testing::SqliteNotificationServiceTest {
protected:
    Json gatewayRow(const std::string& channel) {
        const auto found = rows("SELECT * FROM local_notification_gateways WHERE channel = ?", {channel});
        return found.empty() ? Json() : found.front();
    }
};

TEST_F(NotificationManagementServiceTest, EveryOperationNeedsItsOwnKey) {
    const Json templ = {{"eventKey", "profile_updated"}, {"channel", "sms"}, {"name", "T"}, {"body", "Hello"}};
    const std::vector<std::pair<std::string, std::function<void()>>> operations = {
        {"notifications.view", [&] { service->overview(kTenant); }},
        {"notifications.history.view", [&] { service->history(kTenant); }},
        {"notifications.gateways.manage", [&] { service->saveGateway(kTenant, apiGateway(server.url("/x"))); }},
        {"notifications.rules.manage", [&] { service->saveRules(kTenant, {}, std::nullopt); }},
        {"notifications.templates.manage", [&] { service->saveTemplate(kTenant, templ); }},
        {"notifications.templates.manage", [&] { service->previewTemplate(kTenant, templ); }},
        {"notifications.templates.manage", [&] { service->restoreTemplate(kTenant, "t-1"); }},
        {"notifications.tests.send", [&] { service->testGateway(kTenant, "email"); }},
        {"notifications.tests.send", [&] { service->sendGatewayTest(kTenant, "sms", "+15550100200"); }},
    };
    const std::vector<std::string> allKeys = {"notifications.view", "notifications.history.view",
                                              "notifications.gateways.manage", "notifications.rules.manage",
                                              "notifications.templates.manage", "notifications.tests.send"};
    for (const auto& [key, operation] : operations) {
        SCOPED_TRACE(key);
        std::vector<std::string> others;
        for (const auto& other : allKeys) {
            if (other != key) others.push_back(other);
        }
        signInStaff(others);
        EXPECT_EQ(messageOf<std::exception>(operation), kNoPermission);
        signInStaff({key});
        EXPECT_NE(messageOf<std::exception>(operation), kNoPermission);
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(NotificationManagementServiceTest, TheManagementOperationsAnswerTheStoresMaps) {
    const Json overview = service->overview(kTenant);
    EXPECT_TRUE(overview.contains("templates"));
    EXPECT_EQ(service->saveGateway(kTenant, apiGateway(server.url("/send")))["message"],
              "Gateway settings saved. Test the connection to activate it.");
    const Json history = service->history(kTenant, Json{{"limit", 10}});
    EXPECT_EQ(history["limit"], 10);
    EXPECT_EQ(history["total"], 0);
}

TEST_F(NotificationManagementServiceTest, AGatewayTestActivatesOnlyAGatewayThatAnswersWithSuccess) {
    EXPECT_EQ(messageOf<StateError>([&] { service->testGateway(kTenant, "sms"); }),
              "Configure this gateway before testing.");

    const std::vector<std::pair<int, bool>> cases = {{401, false}, {404, false}, {503, false}, {204, true}};
    for (const auto& [status, passes] : cases) {
        SCOPED_TRACE(status);
        const std::string path = "/probe-" + std::to_string(status);
        server.on("HEAD", path, FakeHttpResponse::text(status, ""));
        service->saveGateway(kTenant, apiGateway(server.url(path)));
        if (passes) {
            EXPECT_EQ(service->testGateway(kTenant, "sms")["message"],
                      "Gateway connection verified. No member notification was sent.");
        } else {
            EXPECT_EQ(messageOf<StateError>([&] { service->testGateway(kTenant, "sms"); }), kTestFailed);
        }
        EXPECT_EQ(gatewayRow("sms")["active"], passes ? 1 : 0);
    }
    const FakeHttpRequest probe = server.requests().back();
    EXPECT_EQ(probe.header("Authorization"), "Bearer gw-token");
    EXPECT_EQ(probe.header("X-Key"), "gw-key");
    EXPECT_FALSE(probe.header("Idempotency-Key").has_value());
}

TEST_F(NotificationManagementServiceTest, AMetaGatewayTestReadsThePhoneNumberAndTheBusinessAccount) {
    server.on("GET", "/v19.0/1234567", FakeHttpResponse::json(200, R"({"id":"1234567"})"));
    server.on("GET", "/v19.0/7654321", FakeHttpResponse::json(401, "{}"));
    service->saveGateway(kTenant, metaGateway());
    EXPECT_EQ(messageOf<StateError>([&] { service->testGateway(kTenant, "whatsapp"); }), kTestFailed);
    EXPECT_EQ(gatewayRow("whatsapp")["active"], 0);

    server.on("GET", "/v19.0/7654321", FakeHttpResponse::json(200, R"({"id":"7654321"})"));
    service->testGateway(kTenant, "whatsapp");
    EXPECT_EQ(gatewayRow("whatsapp")["active"], 1);
    const FakeHttpRequest read = server.requests().back();
    EXPECT_EQ(read.queryValue("fields"), "id");
    EXPECT_EQ(read.header("Authorization"), "Bearer meta-token");
}

TEST_F(NotificationManagementServiceTest, ATestRecipientMustReadAsAnAddressOfItsChannel) {
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"sms", "+1 (555) 010-0200 ", true},
        {"sms", "0015550100200", false},
        {"sms", "+1234567", false},
        {"whatsapp", "+8801712345678", true},
        {"email", " reader@example.org ", true},
        {"email", "reader@example", false},
        {"email", "reader @example.org", false},
        {"email", std::string(32'767, 'a') + "@example.org", false},
        {"email", std::string(1'000'000, 'a') + "@example.org", false},
        {"email", std::string("rea\0der@example.org", 19), false},
        {"sms", "+" + std::string(1'000'000, '5'), false},
    };
    for (const auto& [channel, recipient, valid] : cases) {
        SCOPED_TRACE(channel + " " + recipient.substr(0, 40));
        const std::string refusal = messageOf<std::exception>(
            [&, channel = channel, recipient = recipient] { service->sendGatewayTest(kTenant, channel, recipient); });
        if (valid) {
            // Past the format check: refused for the missing gateway.
            EXPECT_EQ(refusal, "Configure, verify, and activate this gateway before sending.");
        } else {
            EXPECT_EQ(refusal, channel == "email" ? "Enter a valid test email address."
                                                  : "Enter a mobile number in international format.");
        }
    }
    EXPECT_TRUE(deliveries().empty());
}

TEST_F(NotificationManagementServiceTest, ATestMessageGoesOnlyThroughAnActiveGatewayAndIsRecorded) {
    server.on("POST", "/send", FakeHttpResponse::json(200, "{}"));
    service->saveGateway(kTenant, apiGateway(server.url("/send")));
    EXPECT_EQ(messageOf<StateError>([&] { service->sendGatewayTest(kTenant, "sms", "+15550100200"); }),
              "Configure, verify, and activate this gateway before sending.");
    EXPECT_TRUE(deliveries().empty());

    activate(apiGateway(server.url("/send")));
    const Json wrongChannel = {{"eventKey", "profile_updated"}, {"channel", "email"}, {"name", "T"}, {"body", "x"}};
    EXPECT_EQ(messageOf<std::invalid_argument>(
                  [&] { service->sendGatewayTest(kTenant, "sms", "+15550100200", wrongChannel); }),
              "The test template channel does not match the selected gateway.");
    EXPECT_TRUE(deliveries().empty());

    const Json longTemplate = {{"eventKey", "profile_updated"}, {"channel", "sms"}, {"name", "T"},
                               {"body", std::string(200, 'a')}};
    const Json answer = service->sendGatewayTest(kTenant, "sms", "+15550100200", longTemplate);
    EXPECT_EQ(answer["message"], "Test message sent.");
    EXPECT_EQ(answer["units"], 2);
    const Json stored = delivery(answer["deliveryId"].get<std::string>());
    EXPECT_EQ(stored["status"], "sent");
    EXPECT_EQ(stored["recipient_masked"], "********0200");
    EXPECT_EQ(stored["billable_units"], 2);
    EXPECT_EQ(Json::parse(server.requests().back().body)["text"], std::string(200, 'a'));
}

TEST_F(NotificationManagementServiceTest, AFailedTestMessageIsRecordedAsFailedWithoutTheProvidersText) {
    server.on("POST", "/send", FakeHttpResponse::text(500, "internal detail"));
    activate(apiGateway(server.url("/send")));
    EXPECT_EQ(messageOf<StateError>([&] { service->sendGatewayTest(kTenant, "sms", "+15550100200"); }),
              "The test message could not be sent. Review the gateway and delivery history.");
    const auto stored = deliveries();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["status"], "failed");
    EXPECT_EQ(stored[0]["failure_reason"], "The provider rejected or could not deliver the test message.");
    EXPECT_EQ(stored[0]["rendered_body"], "This is a test notification from Shelvora. No member record was used.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
