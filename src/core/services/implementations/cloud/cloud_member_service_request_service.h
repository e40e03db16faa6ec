#pragma once

#include <memory>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/member_service_request_service.h"

namespace shelvora {

class SecureApiClient;

// Member service requests through "/opac-service-requests". Failures are CloudServiceError; an
// invalid deletion is std::invalid_argument, raised before anything is sent.
class CloudMemberServiceRequestService final : public MemberServiceRequestService {
public:
    static constexpr const char* kInvalidDeletion = "Invalid member service request deletion.";

    explicit CloudMemberServiceRequestService(std::shared_ptr<SecureApiClient> cloudApi);

    MemberServiceRequestPage list(const std::string& libraryId, int page, const std::string& status,
                                  const std::string& tenantId, const std::string& type) override;
    nlohmann::ordered_json review(const nlohmann::ordered_json& request, const std::string& libraryId,
                                  const std::string& reply, const std::string& status,
                                  const std::string& tenantId) override;
    void remove(const nlohmann::ordered_json& request, const std::string& libraryId, const std::string& reason,
                const std::string& tenantId) override;

private:
    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
