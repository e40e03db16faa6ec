#pragma once

#include <memory>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/notification_management_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a cloud notification request; its text is the message alone.
class CloudNotificationException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
};

// Notification management through "/notifications"; answers pass through unchanged. The server
// stores, sends and retries notifications itself, so processPending does nothing here.
class CloudNotificationManagementService final : public NotificationManagementService {
public:
    explicit CloudNotificationManagementService(std::shared_ptr<SecureApiClient> cloudApi);

    Map overview(const std::string& organizationId) override;
    Map saveRules(const std::string& organizationId, const std::vector<Map>& rules,
                  const std::optional<std::string>& libraryId) override;
    Map saveTemplate(const std::string& organizationId, const Map& notificationTemplate) override;
    Map previewTemplate(const std::string& organizationId, const Map& notificationTemplate) override;
    Map restoreTemplate(const std::string& organizationId, const std::string& templateId) override;
    Map saveGateway(const std::string& organizationId, const Map& gateway) override;
    Map testGateway(const std::string& organizationId, const std::string& channel) override;
    Map sendGatewayTest(const std::string& organizationId, const std::string& channel, const std::string& recipient,
                        const std::optional<Map>& notificationTemplate = std::nullopt) override;
    Map history(const std::string& organizationId, const Map& filters = Map::object()) override;
    void processPending(const std::string& organizationId) override;

private:
    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
