#pragma once

#include <memory>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/library_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a cloud library request; its text is the message alone.
class CloudLibraryException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
};

// Organizations, libraries, organization settings and the library profile through "/tenants",
// "/libraries" and "/organization". The loads and the Library ID check never throw: a failed
// load gives an empty list, no settings or the default profile, so the dashboard still opens.
class CloudLibraryService final : public LibraryService {
public:
    explicit CloudLibraryService(std::shared_ptr<SecureApiClient> cloudApi);

    std::vector<Tenant> getTenants() override;
    // The server knows the user from the session and creates no main library on request.
    std::vector<Library> getLibraries(const std::string& tenantId, const std::optional<std::string>& currentUserId,
                                      const std::optional<std::string>& mainLibraryDescription = std::nullopt) override;
    // A create whose image upload fails leaves the library on the server and throws the upload failure.
    Library createLibrary(const std::string& tenantId, const std::string& name, const std::string& description,
                          const nlohmann::ordered_json& profile, const std::optional<std::string>& imagePath) override;
    Library updateLibrary(const std::string& tenantId, const std::string& libraryId, const std::string& name,
                          const std::string& description, const nlohmann::ordered_json& profile,
                          const std::optional<std::string>& imagePath, bool removeImage) override;
    void deleteLibrary(const std::string& libraryId) override;
    std::optional<OrganizationSettings> getOrganizationSettings(const std::optional<std::string>& tenantId) override;
    OrganizationSettings updateOrganizationSettings(const OrganizationSettings& settings,
                                                    const std::optional<std::string>& logoPath) override;
    // A failed check answers "not available" with the failure's message.
    SubdomainCheckResult checkSubdomain(const std::string& subdomain,
                                        const std::optional<std::string>& tenantId) override;
    LibraryDnaProfile getLibraryDna(const std::string& tenantId) override;
    LibraryDnaProfile saveLibraryDna(const std::string& tenantId, const nlohmann::ordered_json& answers,
                                     long long currentStep, const std::string& status) override;

private:
    Library uploadLibraryImage(const std::string& libraryId, const std::string& imagePath);

    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
