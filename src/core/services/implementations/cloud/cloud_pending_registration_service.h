#pragma once

#include <memory>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/pending_registration_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a pending registration request; its text is the message alone.
class CloudPendingRegistrationException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
};

// Pending registrations through "/pending-registrations" and the OPAC settings through "/opac/settings".
class CloudPendingRegistrationService final : public PendingRegistrationService {
public:
    explicit CloudPendingRegistrationService(std::shared_ptr<SecureApiClient> cloudApi);

    PendingRegistrationListResult getPendingRegistrations(const std::string& search,
                                                          const std::string& tenantId) override;
    void approve(const std::string& registrationId, const nlohmann::ordered_json& approval) override;
    void reject(const std::string& registrationId, const std::string& reason) override;
    nlohmann::ordered_json getSettings(const std::string& tenantId) override;
    nlohmann::ordered_json saveSettings(const nlohmann::ordered_json& settings, const std::string& tenantId) override;

private:
    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
