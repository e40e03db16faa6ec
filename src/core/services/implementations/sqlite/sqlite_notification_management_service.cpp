#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"

#include <stdexcept>

#include "core/api/http_client.h"
#include "core/database/sqlite/log_flusher.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/services/implementations/sqlite/notifications/gateway_settings.h"
#include "core/services/implementations/sqlite/notifications/http_notification_sender.h"
#include "core/services/implementations/sqlite/notifications/smtp_notification_sender.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
using gateway_settings::text;

constexpr const char* kTestBody = "This is a test notification from Shelvora. No member record was used.";
constexpr const char* kTestSubject = "[Test] Shelvora notification";
constexpr const char* kTestEventKey = "profile_updated";

// The test content of one gateway test message.
struct GatewayTestContent {
    std::string subject = kTestSubject;
    std::string body = kTestBody;
    std::string eventKey = kTestEventKey;
    std::optional<std::string> templateId;
};

void checkTestRecipient(const std::string& channel, const std::string& recipient) {
    if (channel == "email") {
        if (text_shape::longerThan(recipient, text_shape::kMaxEmailLength) || !text_shape::isEmailShape(recipient)) throw std::invalid_argument("Enter a valid test email address.");
        return;
    }
    if (channel == "sms" || channel == "whatsapp") {
        if (text_shape::longerThan(recipient, text_shape::kMaxNameLength)) {
            throw std::invalid_argument("Enter a mobile number in international format.");
        }
        std::string cleaned;
        for (const char c : recipient) {
            if (!isAsciiSpace(c) && c != '(' && c != ')' && c != '-') cleaned += c;
        }
        // "+" and 8 to 15 digits, the first not 0.
        const bool international = cleaned.size() > 1 && cleaned[0] == '+' && cleaned[1] != '0' &&
                                   text_shape::isDigits(std::string_view(cleaned).substr(1), 8, 15);
        if (!international) {
            throw std::invalid_argument("Enter a mobile number in international format.");
        }
    }
}

}  // namespace

SqliteNotificationManagementService::SqliteNotificationManagementService(SqliteDatabase& database,
                                                                         NotificationSenderSettings settings)
    : _database(database),
      _settings(std::move(settings)),
      _logFlusher(std::make_unique<sqlite::LogFlusher>(database)) {}

SqliteNotificationManagementService::~SqliteNotificationManagementService() = default;

void SqliteNotificationManagementService::require(std::string_view permissionKey) const {
    if (!_database.currentActorHolds(permissionKey)) {
        throw refusalError(RefusalCode::notification_action_forbidden);
    }
}

Json SqliteNotificationManagementService::overview(const std::string& organizationId) {
    require("notifications.view");
    SupportLogger::action(kLogSource, "load local overview");
    return _database.notifications().getNotificationManagementData(organizationId);
}

Json SqliteNotificationManagementService::history(const std::string& organizationId, const Json& filters) {
    require("notifications.history.view");
    SupportLogger::action(kLogSource, "search local history");
    return _database.notifications()
        .getNotificationHistoryData(organizationId, NotificationHistoryFilters::fromJson(filters))
        .toJson();
}

Json SqliteNotificationManagementService::saveGateway(const std::string& organizationId, const Json& gateway) {
    require("notifications.gateways.manage");
    SupportLogger::action(kLogSource, "save local gateway");
    return _database.notifications().saveNotificationGatewayData(organizationId,
                                                                 NotificationGatewayPayload::fromJson(gateway));
}

Json SqliteNotificationManagementService::saveRules(const std::string& organizationId, const std::vector<Json>& rules,
                                                    const std::optional<std::string>& libraryId) {
    require("notifications.rules.manage");
    SupportLogger::action(kLogSource, "save local rules");
    std::vector<NotificationRulePayload> payloads;
    payloads.reserve(rules.size());
    for (const auto& rule : rules) payloads.push_back(NotificationRulePayload::fromJson(rule));
    return _database.notifications().saveNotificationRulesData(organizationId, payloads, libraryId);
}

Json SqliteNotificationManagementService::saveTemplate(const std::string& organizationId,
                                                       const Json& notificationTemplate) {
    require("notifications.templates.manage");
    SupportLogger::action(kLogSource, "save local template");
    return _database.notifications().saveNotificationTemplateData(
        organizationId, NotificationTemplatePayload::fromJson(notificationTemplate));
}

Json SqliteNotificationManagementService::previewTemplate(const std::string&, const Json& notificationTemplate) {
    require("notifications.templates.manage");
    SupportLogger::action(kLogSource, "preview local template");
    return _database.notifications().previewNotificationTemplateData(
        NotificationTemplatePayload::fromJson(notificationTemplate));
}

Json SqliteNotificationManagementService::restoreTemplate(const std::string& organizationId,
                                                          const std::string& templateId) {
    require("notifications.templates.manage");
    SupportLogger::action(kLogSource, "restore local template");
    return _database.notifications().restoreNotificationTemplateData(organizationId, templateId);
}

Json SqliteNotificationManagementService::gateway(const std::string& organizationId, const std::string& channel,
                                                  bool activeOnly) const {
    auto found = _database.notifications().getNotificationGatewayPrivateData(organizationId, channel, activeOnly);
    if (!found) {
        throw StateError(activeOnly ? "Configure, verify, and activate this gateway before sending."
                                    : "Configure this gateway before testing.");
    }
    return std::move(*found);
}

void SqliteNotificationManagementService::sendThrough(const Json& gateway, const std::string& channel,
                                                      const std::string& recipient, const std::string& deliveryId,
                                                      const std::string& body, const std::string& eventKey,
                                                      const std::string& subject) {
    const std::string type = text(gateway, "gateway_type");
    if (type == "smtp") {
        SmtpNotificationSender(_settings).send(gateway, recipient, body, subject);
        return;
    }
    // One client per send: overlapping passes run on different threads.
    HttpClient client;
    HttpNotificationSender sender(client, _settings);
    if (type == "meta_cloud") {
        sender.sendWhatsApp(gateway, recipient, deliveryId, body, eventKey, subject);
    } else {
        sender.sendApi(gateway, channel, recipient, deliveryId, body, subject);
    }
}

Json SqliteNotificationManagementService::testGateway(const std::string& organizationId, const std::string& channel) {
    require("notifications.tests.send");
    SupportLogger::action(kLogSource, "test local gateway");
    const Json found = gateway(organizationId, channel, false);
    try {
        const std::string type = text(found, "gateway_type");
        if (type == "smtp") {
            SmtpNotificationSender(_settings).probe(found);
        } else {
            HttpClient client;
            HttpNotificationSender sender(client, _settings);
            if (type == "meta_cloud") {
                sender.probeMeta(found);
            } else {
                sender.probeApi(found);
            }
        }
        _database.notifications().markNotificationGatewayVerifiedData(organizationId, channel);
    } catch (const std::exception& error) {
        SupportLogger::error(kLogSource, "local gateway connection failed", error.what());
        throw refusalError(RefusalCode::notification_gateway_test_failed);
    }
    return Json{{"message", "Gateway connection verified. No member notification was sent."}};
}

Json SqliteNotificationManagementService::sendGatewayTest(const std::string& organizationId, const std::string& channel,
                                                          const std::string& rawRecipient,
                                                          const std::optional<Json>& notificationTemplate) {
    require("notifications.tests.send");
    SupportLogger::action(kLogSource, "send local gateway test");
    const std::string recipient = trim(rawRecipient);
    checkTestRecipient(channel, recipient);
    const Json found = gateway(organizationId, channel, true);

    auto& store = _database.notifications();
    GatewayTestContent content;
    if (notificationTemplate) {
        if (text(*notificationTemplate, "channel") != channel) {
            throw std::invalid_argument("The test template channel does not match the selected gateway.");
        }
        const auto payload = NotificationTemplatePayload::fromJson(*notificationTemplate);
        const Json rendered = store.previewNotificationTemplateData(payload);
        std::string heading = text(rendered, "subject");
        if (heading.empty()) heading = text(rendered, "title");
        content.subject = "[Test] " + (heading.empty() ? std::string("Shelvora notification") : heading);
        if (const std::string body = text(rendered, "body"); !body.empty()) content.body = body;
        if (!payload.eventKey.empty()) content.eventKey = payload.eventKey;
        content.templateId = payload.id;
    }
    const int units = channel == "sms" ? NotificationManagementModule::localSmsParts(content.body) : 1;
    const std::string deliveryId = store.createNotificationTestDeliveryData(
        organizationId, channel, NotificationManagementModule::maskLocalRecipient(channel, recipient), content.body,
        content.eventKey, channel == "email" ? std::optional<std::string>(content.subject) : std::nullopt,
        content.templateId, units);
    try {
        // The WhatsApp test uses the mapping stored for "gateway_test".
        sendThrough(found, channel, recipient, deliveryId, content.body, "gateway_test", content.subject);
        store.completeNotificationTestDeliveryData(deliveryId, true);
    } catch (const std::exception& error) {
        store.completeNotificationTestDeliveryData(deliveryId, false,
                                                   "The provider rejected or could not deliver the test message.");
        SupportLogger::error(kLogSource, "local test message failed", error.what());
        throw refusalError(RefusalCode::notification_test_not_sent);
    }
    return Json{{"message", "Test message sent."}, {"deliveryId", deliveryId}, {"units", units}};
}

}  // namespace shelvora
