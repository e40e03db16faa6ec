#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/dashboard_service.h"
#include "core/services/interfaces/navigation_count_service.h"

namespace shelvora {

class BackgroundExecutor;
class PreferencesStore;
class SecureApiClient;

// The failure of a cloud dashboard or navigation count request; its text is the message alone.
class CloudDashboardException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
};

// The overview through "/dashboard/overview". Each loaded overview is kept as the snapshot of its
// organization, library, period and user; the write runs on `executor` after the call returns.
class CloudDashboardService final : public DashboardService {
public:
    using UserKeyProvider = std::function<std::string()>;

    // `preferences` null: no snapshot is kept or read.
    CloudDashboardService(std::shared_ptr<SecureApiClient> cloudApi, std::shared_ptr<PreferencesStore> preferences,
                          std::shared_ptr<BackgroundExecutor> executor, UserKeyProvider userKey);

    nlohmann::ordered_json getOverview(const std::string& organizationId, const std::string& libraryId,
                                       const std::string& period) override;
    std::optional<nlohmann::ordered_json> getCachedOverview(const std::string& organizationId,
                                                            const std::string& libraryId,
                                                            const std::string& period) override;

private:
    std::shared_ptr<SecureApiClient> _cloudApi;
    std::shared_ptr<PreferencesStore> _preferences;
    std::shared_ptr<BackgroundExecutor> _executor;
    UserKeyProvider _userKey;
};

// The sidebar counts through "/navigation/counts", with the open member service requests of a
// library from "/opac-service-requests".
class CloudNavigationCountService final : public NavigationCountService {
public:
    explicit CloudNavigationCountService(std::shared_ptr<SecureApiClient> cloudApi);

    NavigationCounts getCounts(const std::string& organizationId,
                               const std::optional<std::string>& libraryId) override;

private:
    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
