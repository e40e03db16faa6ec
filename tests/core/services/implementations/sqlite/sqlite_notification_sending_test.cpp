#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sqlite_notification_service_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::FakeHttpRequest;
using testing::FakeHttpResponse;
using testing::kTenant;
using Json = nlohmann::ordered_json;
using std::chrono::seconds;

constexpr const char* kProviderFailure = "The provider could not deliver this notification.";

class NotificationSendingTest : public testing::SqliteNotificationServiceTest {
protected:
    NotificationSendingTest() { addMember({}); }
};

TEST_F(NotificationSendingTest, AnHttpGatewayGetsTheMessageWithItsSettingsAndTheDeliveryIsSent) {
    server.on("POST", "/send", FakeHttpResponse::json(200, "{}"));
    activate(apiGateway(server.url("/send")));
    const std::string id = queue("sms", "src-1");

    service->processPending(kTenant);

    ASSERT_EQ(server.requestCount(), 1u);
    const FakeHttpRequest request = server.requests().front();
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Idempotency-Key"), id);
    EXPECT_EQ(request.header("X-Account"), "acct-1");
    EXPECT_EQ(request.header("Authorization"), "Bearer gw-token");
    EXPECT_EQ(request.header("X-Key"), "gw-key");
    const Json body = Json::parse(request.body);
    EXPECT_EQ(body["route"], "transactional");
    EXPECT_EQ(body["to"], "+15550100200");
    EXPECT_EQ(body["text"], delivery(id)["rendered_body"]);  // the message replaces the fixed field
    EXPECT_EQ(body["from"], "LIBRARY");
    EXPECT_FALSE(body.contains("subject"));  // SMS carries no subject
    EXPECT_EQ(delivery(id)["status"], "sent");
    EXPECT_FALSE(delivery(id)["sent_at"].is_null());
}

TEST_F(NotificationSendingTest, ABusyGatewayIsRetriedAfterOneThenTwoMinutesAndTheThirdFailureIsFinal) {
    server.on("POST", "/send", FakeHttpResponse::text(503, "busy"));
    activate(apiGateway(server.url("/send")));
    const std::string id = queue("sms", "src-1");

    service->processPending(kTenant);
    EXPECT_EQ(delivery(id)["status"], "queued");
    EXPECT_EQ(delivery(id)["next_attempt_at"], "2026-08-20T10:01:00.000Z");
    EXPECT_EQ(delivery(id)["failure_reason"], kProviderFailure);

    service->processPending(kTenant);  // not due yet
    EXPECT_EQ(server.requestCount(), 1u);

    _clock->advance(seconds(60));
    service->processPending(kTenant);
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(delivery(id)["status"], "queued");
    EXPECT_EQ(delivery(id)["next_attempt_at"], "2026-08-20T10:03:00.000Z");

    _clock->advance(seconds(120));
    service->processPending(kTenant);
    EXPECT_EQ(server.requestCount(), 3u);
    EXPECT_EQ(delivery(id)["status"], "failed");
    EXPECT_EQ(delivery(id)["attempts"], 3);
    EXPECT_EQ(delivery(id)["failure_reason"], kProviderFailure);
}

TEST_F(NotificationSendingTest, TooManyRequestsIsRetriedButAMissingAddressIsFinal) {
    const std::vector<std::pair<int, std::string>> cases = {{429, "queued"}, {404, "failed"}, {400, "failed"},
                                                            {500, "queued"}};
    for (const auto& [status, expected] : cases) {
        SCOPED_TRACE(status);
        const std::string path = "/send-" + std::to_string(status);
        server.on("POST", path, FakeHttpResponse::text(status, "no"));
        activate(apiGateway(server.url(path)));
        const std::string id = queue("sms", "src-" + std::to_string(status));
        service->processPending(kTenant);
        EXPECT_EQ(delivery(id)["status"], expected);
        EXPECT_EQ(delivery(id)["failure_reason"], kProviderFailure);
        exec("DELETE FROM local_notification_deliveries");
    }
}

TEST_F(NotificationSendingTest, RefusalsFailAtOnceWithTheirSentenceAndReachNoProvider) {
    server.onOther([](const FakeHttpRequest&) { return FakeHttpResponse::json(200, "{}"); });
    // No active gateway.
    std::string id = queue("sms", "src-1");
    service->processPending(kTenant);
    EXPECT_EQ(delivery(id)["status"], "failed");
    EXPECT_EQ(delivery(id)["failure_reason"], "Configure, verify, and activate this gateway before sending.");

    // The member's phone was removed after the event was queued.
    activate(apiGateway(server.url("/send")));
    id = queue("sms", "src-2");
    exec("UPDATE members SET phone = NULL WHERE id = 'm-1'");
    service->processPending(kTenant);
    EXPECT_EQ(delivery(id)["status"], "failed");
    EXPECT_EQ(delivery(id)["failure_reason"], "The member does not have a mobile number.");

    // A WhatsApp event without a template mapping.
    exec("UPDATE members SET phone = '+15550100200' WHERE id = 'm-1'");
    activate(metaGateway());
    notifications().confirmLocalWhatsAppConsentData(kTenant, {"m-1"});
    id = queue("whatsapp", "src-3");
    service->processPending(kTenant);
    EXPECT_EQ(delivery(id)["status"], "failed");
    EXPECT_EQ(delivery(id)["failure_reason"], "An approved WhatsApp template mapping is required for this event.");

    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(NotificationSendingTest, AGatewayRowThatNoLongerPassesTheSaveRulesIsNotUsed) {
    server.onOther([](const FakeHttpRequest&) { return FakeHttpResponse::json(200, "{}"); });
    activate(metaGateway(Json{{"profile_updated", Json{{"name", "t"}, {"language", "en"}}}}));
    // Written by an older version: a path segment in the API version.
    exec("UPDATE local_notification_gateways SET public_config_json = json_set(public_config_json, '$.apiVersion', "
         "'v19.0/../../other') WHERE channel = 'whatsapp'");
    notifications().confirmLocalWhatsAppConsentData(kTenant, {"m-1"});
    const std::string id = queue("whatsapp", "src-1");
    service->processPending(kTenant);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(delivery(id)["status"], "failed");
}

TEST_F(NotificationSendingTest, AWhatsAppMessageUsesTheEventsTemplateMappingAndTheDigitsOfTheNumber) {
    server.on("POST", "/v19.0/1234567/messages", FakeHttpResponse::json(200, R"({"messages":[]})"));
    activate(metaGateway(Json{{"profile_updated", Json{{"name", "account_update"},
                                                       {"language", "en_US"},
                                                       {"bodyParameters", Json::array({"subject", "body"})}}}}));
    exec("UPDATE members SET phone = '+1 (555) 010-0200' WHERE id = 'm-1'");
    notifications().confirmLocalWhatsAppConsentData(kTenant, {"m-1"});
    const std::string id = queue("whatsapp", "src-1");

    service->processPending(kTenant);

    ASSERT_EQ(server.requestCount(), 1u);
    const FakeHttpRequest request = server.requests().front();
    EXPECT_EQ(request.header("Authorization"), "Bearer meta-token");
    EXPECT_EQ(request.header("Idempotency-Key"), id);
    const Json body = Json::parse(request.body);
    EXPECT_EQ(body["messaging_product"], "whatsapp");
    EXPECT_EQ(body["recipient_type"], "individual");
    EXPECT_EQ(body["to"], "15550100200");
    EXPECT_EQ(body["type"], "template");
    EXPECT_EQ(body["template"]["name"], "account_update");
    EXPECT_EQ(body["template"]["language"]["code"], "en_US");
    const Json parameters = body["template"]["components"][0]["parameters"];
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameters[0]["text"], "Library notification");  // WhatsApp deliveries carry no subject
    EXPECT_EQ(parameters[1]["text"], delivery(id)["rendered_body"]);
    EXPECT_EQ(delivery(id)["status"], "sent");
}

TEST_F(NotificationSendingTest, AWhatsAppAnswerOutsideSuccessIsNeverRetried) {
    server.on("POST", "/v19.0/1234567/messages", FakeHttpResponse::json(503, "{}"));
    activate(metaGateway(Json{{"profile_updated", Json{{"name", "t"}, {"language", "en"}}}}));
    notifications().confirmLocalWhatsAppConsentData(kTenant, {"m-1"});
    const std::string id = queue("whatsapp", "src-1");
    service->processPending(kTenant);
    EXPECT_EQ(delivery(id)["status"], "failed");
    EXPECT_EQ(delivery(id)["failure_reason"], kProviderFailure);
}

TEST_F(NotificationSendingTest, OverlappingPassesSendEachDeliveryOnce) {
    std::mutex mutex;
    std::map<std::string, int> sends;
    server.on("POST", "/send", [&](const FakeHttpRequest& request) {
        std::lock_guard lock(mutex);
        ++sends[request.header("Idempotency-Key").value_or("")];
        return FakeHttpResponse::json(200, "{}").delayed(std::chrono::milliseconds(5));
    });
    activate(apiGateway(server.url("/send")));
    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i) ids.push_back(queue("sms", "src-" + std::to_string(i)));

    std::vector<std::thread> passes;
    for (int i = 0; i < 3; ++i) passes.emplace_back([&] { service->processPending(kTenant); });
    for (auto& pass : passes) pass.join();

    EXPECT_EQ(sends.size(), ids.size());
    for (const auto& id : ids) {
        EXPECT_EQ(sends[id], 1) << id;
        EXPECT_EQ(delivery(id)["status"], "sent");
    }
}

TEST_F(NotificationSendingTest, ADeliveryLeftProcessingByACrashIsSentAfterTheLease) {
    server.on("POST", "/send", FakeHttpResponse::json(200, "{}"));
    activate(apiGateway(server.url("/send")));
    const std::string id = queue("sms", "src-1");
    ASSERT_TRUE(notifications().claimNotificationDeliveryData(id));  // the pass that never finished

    service->processPending(kTenant);
    EXPECT_EQ(server.requestCount(), 0u);

    _clock->advance(NotificationManagementModule::kProcessingLease + seconds(1));
    service->processPending(kTenant);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(delivery(id)["status"], "sent");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
