#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/errors/errors.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "notification_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::kTenant;
using Json = nlohmann::ordered_json;
using Module = NotificationManagementModule;

Json smtpGateway(Json config = Json::object(), Json secrets = Json::object()) {
    Json base = {{"host", "smtp.example.org"}, {"port", 587}, {"encryption", "tls"}, {"fromEmail", "desk@example.org"}};
    for (auto it = config.begin(); it != config.end(); ++it) base[it.key()] = *it;
    return Json{{"channel", "email"}, {"type", "smtp"}, {"provider", "Mail host"}, {"config", base}, {"secrets", secrets}};
}

Json apiGateway(Json config = Json::object(), Json secrets = Json::object(), std::string channel = "sms") {
    Json base = {{"url", "https://sms.example.com/send"}, {"recipientParameter", "to"}, {"messageParameter", "text"}};
    for (auto it = config.begin(); it != config.end(); ++it) base[it.key()] = *it;
    return Json{{"channel", channel}, {"type", "api"}, {"config", base}, {"secrets", secrets}};
}

Json metaGateway(Json config = Json::object()) {
    Json base = {{"phoneNumberId", "1234567"}, {"businessAccountId", "7654321"}, {"apiVersion", "v19.0"},
                 {"templates", Json::object()}};
    for (auto it = config.begin(); it != config.end(); ++it) base[it.key()] = *it;
    return Json{{"channel", "whatsapp"}, {"type", "meta_cloud"}, {"config", base},
                {"secrets", Json{{"accessToken", "meta-token"}}}};
}

Json entries(int count) {
    Json object = Json::object();
    for (int i = 0; i < count; ++i) object["key" + std::to_string(i)] = "value";
    return object;
}

class NotificationGatewaysTest : public testing::NotificationStoreTest {
protected:
    Json save(const Json& payload) {
        return notifications().saveNotificationGatewayData(kTenant, NotificationGatewayPayload::fromJson(payload));
    }
    Json privateGateway(const std::string& channel, bool activeOnly = false) {
        const auto found = notifications().getNotificationGatewayPrivateData(kTenant, channel, activeOnly);
        return found ? *found : Json();
    }
};

TEST_F(NotificationGatewaysTest, InvalidSettingsAreRefusedWithTheirMessageAndNothingIsStored) {
    Json fax = smtpGateway();
    fax["channel"] = "fax";
    Json twilio = apiGateway();
    twilio["type"] = "twilio";
    Json smtpForSms = smtpGateway();
    smtpForSms["channel"] = "sms";
    Json metaForEmail = metaGateway();
    metaForEmail["channel"] = "email";
    Json listConfig = apiGateway();
    listConfig["config"] = Json::array();
    Json listSecrets = apiGateway();
    listSecrets["secrets"] = "token";

    const std::vector<std::pair<Json, std::string>> cases = {
        {fax, "Choose Email, SMS, or WhatsApp."},
        {twilio, "Standalone setup supports your own SMTP or API gateway."},
        {smtpForSms, "SMTP is available only for email."},
        {smtpGateway({{"host", "  "}}), "SMTP host, port, and sender email are required."},
        {smtpGateway({{"port", "abc"}}), "SMTP host, port, and sender email are required."},
        {smtpGateway({{"port", 70000}}), "Enter a valid SMTP port."},
        {smtpGateway({{"port", "0"}}), "Enter a valid SMTP port."},
        {smtpGateway({{"fromEmail", "desk at example.org"}}), "Enter a valid SMTP sender email address."},
        {smtpGateway({{"encryption", "TLS"}}), "SMTP encryption must be None, TLS, or SSL."},
        {metaForEmail, "Meta Cloud API is available only for WhatsApp."},
        {metaGateway({{"templates", "[]"}}),
         "Meta phone number ID, business account ID, API version, and approved template mappings are required."},
        {metaGateway({{"phoneNumberId", "12ab"}}),
         "Meta phone number ID, business account ID, API version, and approved template mappings are required."},
        {apiGateway({}, {}, "whatsapp"), "WhatsApp supports only the direct Meta Cloud API gateway."},
        {apiGateway({{"url", "http://sms.example.com/send"}}), "API gateway URL must be a valid HTTPS address."},
        {apiGateway({{"url", "ftp://sms.example.com/send"}}), "API gateway URL must be a valid HTTPS address."},
        {apiGateway({{"url", "https://"}}), "API gateway URL must be a valid HTTPS address."},
        {apiGateway({{"url", "https://sms example.com"}}), "API gateway URL must be a valid HTTPS address."},
        {apiGateway({{"url", "https://user:secret@sms.example.com/send"}}),
         "Credentials must use the protected API token or API key fields."},
        {apiGateway({{"messageParameter", " "}}), "Recipient and message parameter names are required."},
        {apiGateway({{"method", "delete"}}), "The API method is not supported."},
        {apiGateway({{"headers", Json{{"Authorization", "Bearer abc"}}}}),
         "Credentials must use the protected API token or API key fields."},
        {apiGateway({{"headers", Json{{" x-API-key ", "abc"}}}}),
         "Credentials must use the protected API token or API key fields."},
        {apiGateway({{"headers", "X-Tenant: 1"}}), "headers must be a key/value object."},
        {apiGateway({{"headers", Json{{"X-Tenant\r\nX-Evil", "1"}}}}), "headers contains an invalid entry."},
        {apiGateway({{"headers", Json{{"X-Long", std::string(501, 'v')}}}}), "headers contains an invalid entry."},
        {apiGateway({{"parameters", Json{{"  ", "1"}}}}), "parameters contains an invalid entry."},
        {apiGateway({{"parameters", entries(21)}}), "parameters may contain no more than 20 entries."},
        {apiGateway({}, Json{{"token", std::string(2001, 't')}}), "A protected gateway credential is invalid."},
        // Pasted text longer than any real setting is refused before it is looked at.
        {apiGateway({{"url", "https://sms.example.com/" + std::string(32'767, 'a')}}),
         "Gateway URL cannot exceed 2,048 characters."},
        {smtpGateway({{"fromName", std::string(1'000'000, 'n')}}), "Sender name cannot exceed 255 characters."},
        {smtpGateway({{"host", std::string(256, 'h')}}), "SMTP host cannot exceed 255 characters."},
        {apiGateway({{"recipientParameter", std::string(256, 'r')}}),
         "Recipient parameter name cannot exceed 255 characters."},
        {metaGateway({{"templates", Json{{"loan_due", std::string(32'767, 't')}}}}),
         "Template names cannot exceed 255 characters."},
        {listConfig, "Gateway settings must be a key/value object."},
        {listSecrets, "Gateway credentials must be a key/value object."},
        // Signing in over an unencrypted connection would send the password in the clear.
        {smtpGateway({{"encryption", "none"}}, Json{{"username", "desk"}, {"password", "pw"}}),
         "SMTP sign-in needs TLS or SSL encryption unless the server runs on this computer."},
    };
    for (const auto& [payload, message] : cases) {
        SCOPED_TRACE(payload.dump());
        try {
            save(payload);
            ADD_FAILURE() << "expected: " << message;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM local_notification_gateways"), 0);
}

TEST_F(NotificationGatewaysTest, BoundaryAndLoopbackSettingsAreAccepted) {
    const std::vector<Json> accepted = {
        apiGateway({{"parameters", entries(20)}, {"headers", entries(20)}}),
        apiGateway({}, Json{{"token", std::string(2000, 't')}}),
        // The credential that may not travel as a header is welcome as the protected token.
        apiGateway({{"apiKeyHeader", "X-Api-Key"}}, Json{{"token", "Bearer abc"}, {"apiKey", "k"}}),
        apiGateway({{"url", "http://127.0.0.1:8080/send"}, {"method", "patch"}}),
        apiGateway({{"url", "http://localhost/send"}}),
        apiGateway({{"url", "HTTPS://SMS.EXAMPLE.COM"}}, {}, "email"),
        // Saved one after another on the e-mail channel: no sign-in yet, then one on this computer.
        smtpGateway({{"encryption", "none"}, {"port", "25"}}),
        smtpGateway({{"encryption", "none"}, {"host", "127.0.0.1"}}, Json{{"username", "u"}, {"password", "p"}}),
        smtpGateway({{"encryption", "ssl"}, {"port", 465}}, Json{{"username", "u"}, {"password", "p"}}),
        metaGateway({{"apiVersion", "v100.12"}}),
    };
    for (const auto& payload : accepted) {
        SCOPED_TRACE(payload.dump());
        EXPECT_EQ(save(payload)["message"], "Gateway settings saved. Test the connection to activate it.");
    }
    for (const char* version : {"19.0", "v1.0", "v19.123", "v19"}) {
        EXPECT_THROW(save(metaGateway({{"apiVersion", version}})), std::invalid_argument) << version;
    }
}

TEST_F(NotificationGatewaysTest, OnlyPublicSettingsAreStoredReadablyAndSecretsEncrypted) {
    save(apiGateway({{"password", "not-a-public-key"}, {"extra", 1}, {"headers", Json{{" X-Tenant ", " 42 "}}}},
                    Json{{"token", "tok-123"}, {"apiKey", "key-456"}, {"other", "dropped"}}));

    const auto stored = rows("SELECT * FROM local_notification_gateways").at(0);
    const Json config = Json::parse(stored["public_config_json"].get<std::string>());
    EXPECT_EQ(config, (Json{{"url", "https://sms.example.com/send"},
                            {"recipientParameter", "to"},
                            {"messageParameter", "text"},
                            {"headers", Json{{"X-Tenant", "42"}}},
                            {"parameters", Json::object()}}));
    EXPECT_EQ(stored["active"], 0);
    EXPECT_TRUE(stored["verified_at"].is_null());
    EXPECT_EQ(stored["updated_by"], "staff-admin");
    const std::string encrypted = stored["encrypted_secret"].get<std::string>();
    EXPECT_EQ(encrypted.find("tok-123"), std::string::npos);

    const auto gateway = privateGateway("sms");
    EXPECT_EQ(gateway["secrets"], (Json{{"token", "tok-123"}, {"apiKey", "key-456"}}));
    EXPECT_EQ(gateway["config"], config);
    // The sender only ever sees an active gateway.
    EXPECT_FALSE(notifications().getNotificationGatewayPrivateData(kTenant, "sms").has_value());
}

TEST_F(NotificationGatewaysTest, SavingAgainDeactivatesAndMergesTheSentSecretsOverTheStoredOnes) {
    save(smtpGateway({}, Json{{"username", "desk"}, {"password", "first"}}));
    const std::string id = value("SELECT id FROM local_notification_gateways").get<std::string>();
    notifications().markNotificationGatewayVerifiedData(kTenant, "email");
    EXPECT_TRUE(notifications().getNotificationGatewayPrivateData(kTenant, "email").has_value());

    // No secrets sent: the stored ones stay as they are.
    const std::string before = value("SELECT encrypted_secret FROM local_notification_gateways").get<std::string>();
    save(smtpGateway({{"fromName", "Front desk"}}));
    EXPECT_EQ(value("SELECT encrypted_secret FROM local_notification_gateways"), before);
    EXPECT_EQ(value("SELECT active FROM local_notification_gateways"), 0);
    EXPECT_TRUE(value("SELECT verified_at FROM local_notification_gateways").is_null());
    EXPECT_FALSE(notifications().getNotificationGatewayPrivateData(kTenant, "email").has_value());

    // Only a new password: the user name stays.
    save(smtpGateway({}, Json{{"password", "second"}}));
    EXPECT_EQ(privateGateway("email")["secrets"], (Json{{"username", "desk"}, {"password", "second"}}));
    // An emptied field removes that secret.
    save(smtpGateway({}, Json{{"username", ""}}));
    EXPECT_EQ(privateGateway("email")["secrets"], (Json{{"password", "second"}}));
    save(smtpGateway({}, Json{{"password", ""}}));
    EXPECT_TRUE(value("SELECT encrypted_secret FROM local_notification_gateways").is_null());
    EXPECT_EQ(privateGateway("email")["secrets"], Json::object());

    EXPECT_EQ(value("SELECT COUNT(*) FROM local_notification_gateways"), 1);
    EXPECT_EQ(value("SELECT id FROM local_notification_gateways"), id);
}

TEST_F(NotificationGatewaysTest, SavesAndVerificationsAreAudited) {
    save(apiGateway({}, Json{{"token", "tok-123"}}));
    const std::string id = value("SELECT id FROM local_notification_gateways").get<std::string>();
    save(apiGateway({{"method", "PUT"}}));
    notifications().markNotificationGatewayVerifiedData(kTenant, "sms");
    // A channel without a gateway changes nothing but is still recorded.
    notifications().markNotificationGatewayVerifiedData(kTenant, "whatsapp");

    const auto audits = rows("SELECT auditable_id, auditable_type, event, old_values, new_values, user_id "
                             "FROM audit_logs WHERE auditable_type = 'notification_gateway' ORDER BY rowid");
    ASSERT_EQ(audits.size(), 4u);
    EXPECT_EQ(audits[0]["auditable_id"], "sms");
    EXPECT_EQ(audits[0]["event"], "CREATE");
    EXPECT_EQ(audits[0]["user_id"], "staff-admin");
    EXPECT_EQ(Json::parse(audits[0]["new_values"].get<std::string>())["config"]["url"], "https://sms.example.com/send");
    EXPECT_EQ(audits[1]["auditable_id"], id);
    EXPECT_EQ(audits[1]["event"], "UPDATE");
    EXPECT_EQ(audits[2]["event"], "VERIFY");
    EXPECT_EQ(Json::parse(audits[2]["new_values"].get<std::string>()),
              (Json{{"channel", "sms"}, {"active", true}, {"verified", true}}));
    EXPECT_EQ(audits[3]["auditable_id"], "whatsapp");
    EXPECT_EQ(value("SELECT active FROM local_notification_gateways WHERE channel = 'sms'"), 1);
}

TEST_F(NotificationGatewaysTest, NoGatewaySecretReachesTheOverviewTheAuditLogOrTheSupportLog) {
    SupportLogger::toggleLogging();
    ASSERT_TRUE(SupportLogger::isEnabled());
    const std::vector<std::string> secrets = {"smtp-user-5a1", "smtp-pass-5a2", "api-token-5a3", "api-key-5a4",
                                              "meta-token-5a5"};
    save(smtpGateway({}, Json{{"username", secrets[0]}, {"password", secrets[1]}}));
    save(apiGateway({{"apiKeyHeader", "X-Key"}}, Json{{"token", secrets[2]}, {"apiKey", secrets[3]}}));
    Json meta = metaGateway();
    meta["secrets"] = Json{{"accessToken", secrets[4]}};
    save(meta);
    for (const char* channel : {"email", "sms", "whatsapp"}) {
        notifications().markNotificationGatewayVerifiedData(kTenant, channel);
        ASSERT_TRUE(notifications().getNotificationGatewayPrivateData(kTenant, channel).has_value());
    }
    save(apiGateway({}, Json{{"token", secrets[2]}}));

    const Json overview = notifications().getNotificationManagementData(kTenant);
    std::string audit;
    for (const auto& row : rows("SELECT * FROM audit_logs")) audit += row.dump();
    const auto logPath = SupportLogger::logFilePath();
    ASSERT_TRUE(logPath.has_value());
    const std::string log = readWholeFile(*logPath).value_or("");
    SupportLogger::toggleLogging();

    for (const auto& secret : secrets) {
        EXPECT_EQ(overview.dump().find(secret), std::string::npos) << secret;
        EXPECT_EQ(audit.find(secret), std::string::npos) << secret;
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
    ASSERT_EQ(overview["gateways"].size(), 3u);
    for (const auto& gateway : overview["gateways"]) {
        EXPECT_TRUE(gateway["secret_configured"].get<bool>());
        EXPECT_FALSE(gateway.contains("encrypted_secret"));
        EXPECT_FALSE(gateway.contains("secrets"));
    }
    EXPECT_EQ(overview["gateways"][0]["channel"], "email");
    EXPECT_EQ(overview["gateways"][0]["active"], true);
    EXPECT_EQ(overview["gateways"][1]["active"], false);  // saved again after its test
}

TEST_F(NotificationGatewaysTest, ManagingGatewaysNeedsTheirPermissions) {
    signInStaff({"notifications.view"});
    try {
        save(apiGateway());
        FAIL() << "expected a refusal";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "The current staff role cannot perform this action.");
    }
    EXPECT_THROW(notifications().markNotificationGatewayVerifiedData(kTenant, "sms"), StateError);

    signInStaff({"notifications.gateways.manage", "notifications.tests.send"});
    EXPECT_NO_THROW(save(apiGateway()));
    EXPECT_NO_THROW(notifications().markNotificationGatewayVerifiedData(kTenant, "sms"));
    EXPECT_EQ(value("SELECT updated_by FROM local_notification_gateways"), "staff-7");

    // Nobody signed in: refused.
    _store->setCurrentActorContext(false, {});
    EXPECT_THROW(save(apiGateway()), StateError);
}

TEST_F(NotificationGatewaysTest, ConsentIsRecordedOncePerMemberAndKeepsOtherPreferences) {
    notifications().confirmLocalWhatsAppConsentData(kTenant, {" m-1 ", "m-1", "", "m-2"});
    exec("UPDATE local_notification_preferences SET whatsapp_enabled = 0, event_preferences_json = '{\"a\":false}' "
         "WHERE member_id = 'm-1'");
    _clock->advance(std::chrono::minutes(5));
    notifications().confirmLocalWhatsAppConsentData(kTenant, {"m-1"});
    notifications().confirmLocalWhatsAppConsentData(kTenant, {"  "});

    const auto stored = rows("SELECT member_id, whatsapp_enabled, event_preferences_json, updated_at "
                             "FROM local_notification_preferences ORDER BY member_id");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["member_id"], "m-1");
    EXPECT_EQ(stored[0]["whatsapp_enabled"], 1);
    EXPECT_EQ(stored[0]["event_preferences_json"], "{\"a\":false}");
    EXPECT_EQ(stored[0]["updated_at"], "2026-08-20T10:05:00.000Z");
    EXPECT_EQ(stored[1]["updated_at"], "2026-08-20T10:00:00.000Z");
}

TEST(NotificationGatewayConfig, KeepsOnlyPublicKeysWithCheckedHeadersAndParameters) {
    const Json kept = Module::sanitizeLocalGatewayConfig(
        Json{{"host", "h"}, {"secret", "x"}, {"parameters", Json{{"a", 1}, {"b", nullptr}}}, {"headers", nullptr}});
    EXPECT_EQ(kept, (Json{{"host", "h"}, {"parameters", Json{{"a", "1"}, {"b", ""}}}, {"headers", Json::object()}}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
