#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/models/pending_registration.h"

namespace shelvora {

// Self-registrations waiting for approval and the public-registration settings of the online
// catalogue. Failures are thrown (the cloud service's CloudPendingRegistrationException).
class PendingRegistrationService {
public:
    virtual ~PendingRegistrationService() = default;

    virtual PendingRegistrationListResult getPendingRegistrations(const std::string& search,
                                                                  const std::string& tenantId) = 0;
    // `approval` is the map the approval dialog builds.
    virtual void approve(const std::string& registrationId, const nlohmann::ordered_json& approval) = 0;
    // `reason` is trimmed by the caller.
    virtual void reject(const std::string& registrationId, const std::string& reason) = 0;
    // Settings maps are always normalized (see normalizePendingRegistrationSettings).
    virtual nlohmann::ordered_json getSettings(const std::string& tenantId) = 0;
    virtual nlohmann::ordered_json saveSettings(const nlohmann::ordered_json& settings,
                                                const std::string& tenantId) = 0;
};

}  // namespace shelvora
