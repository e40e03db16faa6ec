#pragma once

#include <memory>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/reporting_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a cloud reporting request; its text is the message alone.
class CloudReportingException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
};

// Reports through the cloud's "/reports" resources: the server runs and renders them.
class CloudReportingService final : public ReportingService {
public:
    explicit CloudReportingService(std::shared_ptr<SecureApiClient> cloudApi);

    std::vector<Map> getDefinitions(const std::string& organizationId, const std::string& module) override;
    std::vector<Map> getSavedViews(const std::string& organizationId, const std::string& module) override;
    Map runReport(const std::string& organizationId, const std::string& module, const Map& request) override;
    Map previewExport(const std::string& organizationId, const std::string& module, const Map& request) override;
    std::string exportReport(const std::string& organizationId, const std::string& module,
                             const Map& request) override;
    Map saveView(const std::string& organizationId, const Map& view) override;
    void deleteView(const std::string& organizationId, const std::string& module, const std::string& viewId) override;
    void updatePreference(const std::string& organizationId, const std::string& module,
                          const std::string& reportKey, std::optional<bool> isFavorite,
                          const std::optional<Map>& preferredConfiguration) override;

private:
    std::vector<Map> getList(const std::string& target);
    Map post(const std::string& target, const Map& body, const char* fallback);

    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
