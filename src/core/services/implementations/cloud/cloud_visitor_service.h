#pragma once

#include <memory>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/visitor_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a cloud visitor request; its text is the message alone.
class CloudVisitorException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
};

// The visitor register through the cloud's "/visitors" resource.
class CloudVisitorService final : public VisitorService {
public:
    explicit CloudVisitorService(std::shared_ptr<SecureApiClient> cloudApi);

    Json correct(const std::string& tenantId, const std::string& libraryId, const VisitCorrection& correction) override;
    Json createGuest(const std::string& tenantId, const std::string& libraryId, const std::string& name,
                     const std::string& purpose, const std::optional<std::string>& phone,
                     const std::optional<std::string>& notes) override;
    void deleteVisit(const std::string& tenantId, const std::string& libraryId, const std::string& visitId,
                     const std::string& reason) override;
    Json exit(const std::string& tenantId, const std::string& libraryId, const std::string& visitId) override;
    Json exitAll(const std::string& tenantId, const std::string& libraryId,
                 const std::string& confirmationToken) override;
    Json getDetails(const std::string& tenantId, const std::string& libraryId, const std::string& visitId) override;
    Json getSummary(const std::string& tenantId, const std::string& libraryId) override;
    Json getVisits(const std::string& tenantId, const std::string& libraryId, const VisitListQuery& query) override;
    std::vector<Json> lookupMembers(const std::string& tenantId, const std::string& libraryId, const std::string& query,
                                    int limit) override;
    Json toggleMember(const std::string& tenantId, const std::string& libraryId, const std::string& memberId,
                      const std::string& method) override;

private:
    Json _get(const std::string& path);
    Json _post(const std::string& action, const std::string& path, Json body);

    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
