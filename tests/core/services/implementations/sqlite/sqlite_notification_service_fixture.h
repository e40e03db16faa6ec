#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "core/database/sqlite/modules/notification_store_fixture.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "support/fake_http_server.h"

// The notification store fixture with the local notification service over it. Providers are a
// FakeHttpServer on 127.0.0.1 (the Graph endpoint and every HTTP gateway); nothing leaves this
// computer.
namespace shelvora::testing {

class SqliteNotificationServiceTest : public NotificationStoreTest {
protected:
    explicit SqliteNotificationServiceTest(StorePreparation preparation = StorePreparation::migrated)
        : NotificationStoreTest(preparation) {
        settings.graphBaseUrl = server.url();
        settings.gatewayTimeout = std::chrono::seconds(3);
        settings.whatsappTimeout = std::chrono::seconds(3);
        settings.probeTimeout = std::chrono::seconds(3);
        service = std::make_unique<SqliteNotificationManagementService>(*_store, settings);
    }

    static Json apiGateway(const std::string& url, const std::string& channel = "sms") {
        return Json{{"channel", channel},
                    {"type", "api"},
                    {"config", Json{{"url", url},
                                    {"recipientParameter", "to"},
                                    {"messageParameter", "text"},
                                    {"senderParameter", "from"},
                                    {"senderId", "LIBRARY"},
                                    {"apiKeyHeader", "X-Key"},
                                    {"parameters", Json{{"route", "transactional"}, {"text", "overwritten"}}},
                                    {"headers", Json{{"X-Account", "acct-1"}}}}},
                    {"secrets", Json{{"token", "gw-token"}, {"apiKey", "gw-key"}}}};
    }
    static Json metaGateway(Json templates = Json::object()) {
        return Json{{"channel", "whatsapp"},
                    {"type", "meta_cloud"},
                    {"config", Json{{"phoneNumberId", "1234567"},
                                    {"businessAccountId", "7654321"},
                                    {"apiVersion", "v19.0"},
                                    {"templates", templates}}},
                    {"secrets", Json{{"accessToken", "meta-token"}}}};
    }
    static Json smtpGateway(std::uint16_t port, const std::string& encryption, Json secrets = Json::object()) {
        return Json{{"channel", "email"},
                    {"type", "smtp"},
                    {"config", Json{{"host", "127.0.0.1"},
                                    {"port", port},
                                    {"encryption", encryption},
                                    {"fromEmail", "desk@library.example"},
                                    {"fromName", "City Library"}}},
                    {"secrets", secrets}};
    }

    // Saved through the service, then active as after a passed connection test.
    void activate(const Json& gateway) {
        service->saveGateway(kTenant, gateway);
        exec("UPDATE local_notification_gateways SET active = 1, verified_at = '2026-08-20T10:00:00.000Z' "
             "WHERE tenant_id = ? AND channel = ?",
             {kTenant, gateway["channel"].get<std::string>()});
    }

    // Queues one "profile_updated" notification for member m-1 on the channel.
    std::string queue(const std::string& channel, const std::string& source) {
        enableRules({{"profile_updated", channel}});
        const auto ids = notifications().queueLocalNotificationEvent(
            kTenant, "profile_updated", Json{{"member_id", "m-1"}, {"id", source}}, std::vector<std::string>{channel});
        EXPECT_EQ(ids.size(), 1u);
        return ids.empty() ? std::string() : ids.front();
    }

    sqlite::Row delivery(const std::string& id) {
        return rows("SELECT * FROM local_notification_deliveries WHERE id = ?", {id}).at(0);
    }

    FakeHttpServer server;
    NotificationSenderSettings settings;
    std::unique_ptr<SqliteNotificationManagementService> service;
};

}  // namespace shelvora::testing
