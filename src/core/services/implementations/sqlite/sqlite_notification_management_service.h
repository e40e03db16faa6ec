#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Local notification sending (core/services/implementations/sqlite): one
// SqliteNotificationManagementService serves local mode (the circulation service shares it). Its
// sending pass claims each due delivery through the store's compare-and-set and records the
// outcome with the store's retry rule; the senders live in notifications/: SMTP over libcurl
// (smtp_notification_sender, STARTTLS or SSL with verified certificates; the connection test stops
// after AUTH) and WhatsApp Cloud and HTTP gateways over HttpClient (http_notification_sender; the
// Graph endpoint is the SHELVORA_WHATSAPP_GRAPH_URL setting). Each sender checks the stored
// gateway against the store's save rules again before use. Tests run a real mail server on
// loopback (support/loopback_smtp_server, Debian's python3-aiosmtpd) and FakeHttpServer. Services
// start a pass through postNotificationPass (notification_pass_posting): at most one pass per
// organization waits on the background executor, and a request while one runs gets one more. The
// pass's date-driven notices (notification_schedule) skip rules that are off before reading
// anything and keep a watermark per rule (local_notification_schedule_marks): the day's first pass
// reads every record a rule covers through partial indexes, later passes only what was written
// since. Texts to members show dates in the organization's zone and date pattern and money with
// its currency code; a missing balance is what the member owes now
// (NotificationEventReads::openBalanceText).

#include <memory>
#include <string>
#include <string_view>

#include "core/services/implementations/sqlite/notifications/notification_sender_settings.h"
#include "core/services/interfaces/notification_management_service.h"

namespace shelvora {

class HttpClient;
class SqliteDatabase;
namespace sqlite {
class LogFlusher;
}

// The communication centre of local mode and the one local sender of queued notifications.
//
// Management operations check the signed-in staff member's key ("notifications.*", from the
// store's actor context), write one support-log line and hand the work to the store; a missing
// key is refused with "You do not have permission to perform this notification action." before
// anything else. `processPending` claims each due delivery by compare-and-set, sends it through
// the channel's active gateway (SMTP, WhatsApp Cloud API or HTTP gateway) and records the outcome
// with the store's retry rule; passes may overlap and still send each delivery once. The gateway
// tests never show a provider's own error text: it goes to the support log.
//
// One instance serves local mode; the circulation, member and accounts services share it.
class SqliteNotificationManagementService final : public NotificationManagementService {
public:
    // Log source of every line this service writes.
    static constexpr const char* kLogSource = "NotificationManagement";

    SqliteNotificationManagementService(SqliteDatabase& database, NotificationSenderSettings settings);
    ~SqliteNotificationManagementService() override;

    Map overview(const std::string& organizationId) override;
    Map saveRules(const std::string& organizationId, const std::vector<Map>& rules,
                  const std::optional<std::string>& libraryId) override;
    Map saveTemplate(const std::string& organizationId, const Map& notificationTemplate) override;
    Map previewTemplate(const std::string& organizationId, const Map& notificationTemplate) override;
    Map restoreTemplate(const std::string& organizationId, const std::string& templateId) override;
    Map saveGateway(const std::string& organizationId, const Map& gateway) override;
    // Probes the saved gateway (active or not) and, when it answers, activates it.
    Map testGateway(const std::string& organizationId, const std::string& channel) override;
    Map sendGatewayTest(const std::string& organizationId, const std::string& channel, const std::string& recipient,
                        const std::optional<Map>& notificationTemplate = std::nullopt) override;
    Map history(const std::string& organizationId, const Map& filters = Map::object()) override;
    // One sending pass: today's date-driven notices are queued, then at most 25 due deliveries
    // are claimed and sent one after another. Raises only when queueing or listing fails.
    void processPending(const std::string& organizationId) override;

private:
    void require(std::string_view permissionKey) const;
    Map gateway(const std::string& organizationId, const std::string& channel, bool activeOnly) const;
    // Sends through the gateway's type; throws what the sender throws.
    void sendThrough(const Map& gateway, const std::string& channel, const std::string& recipient,
                     const std::string& deliveryId, const std::string& body, const std::string& eventKey,
                     const std::string& subject);
    void deliver(const std::string& organizationId, const Map& delivery);

    SqliteDatabase& _database;
    NotificationSenderSettings _settings;
    // The sending passes flush their commits through it, off the store's lock.
    std::unique_ptr<sqlite::LogFlusher> _logFlusher;
};

}  // namespace shelvora
