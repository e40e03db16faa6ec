#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// Notification templates, rules, gateways and the delivery history, as the notification
// management page (and the dashboard's inbox, through the overview) reads them. Every operation
// answers the store's map unchanged; failures are thrown.
class NotificationManagementService {
public:
    using Map = nlohmann::ordered_json;

    virtual ~NotificationManagementService() = default;

    // Templates, rules, gateways and recent deliveries.
    virtual Map overview(const std::string& organizationId) = 0;
    // `rules` as held by the management page; `libraryId` none: the organization's own rules.
    virtual Map saveRules(const std::string& organizationId, const std::vector<Map>& rules,
                          const std::optional<std::string>& libraryId) = 0;
    // A template without "id" is new.
    virtual Map saveTemplate(const std::string& organizationId, const Map& notificationTemplate) = 0;
    virtual Map previewTemplate(const std::string& organizationId, const Map& notificationTemplate) = 0;
    virtual Map restoreTemplate(const std::string& organizationId, const std::string& templateId) = 0;
    // `gateway`: "channel", "type", "provider", "config" and only the secrets typed in.
    virtual Map saveGateway(const std::string& organizationId, const Map& gateway) = 0;
    virtual Map testGateway(const std::string& organizationId, const std::string& channel) = 0;
    // `recipient`: an e-mail address or a mobile number.
    virtual Map sendGatewayTest(const std::string& organizationId, const std::string& channel,
                                const std::string& recipient,
                                const std::optional<Map>& notificationTemplate = std::nullopt) = 0;
    // `filters` in the order the history view sends them ("search", "channel", "limit", ...).
    virtual Map history(const std::string& organizationId, const Map& filters = Map::object()) = 0;
    // Sends the queued notifications.
    virtual void processPending(const std::string& organizationId) = 0;
};

}  // namespace shelvora
