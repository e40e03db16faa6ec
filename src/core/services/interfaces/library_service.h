#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "core/models/organization_settings.h"

namespace shelvora {

// The organizations the user works in, their libraries (branches), the organization settings
// with the Library ID check, and the library profile questionnaire. Calls are synchronous; failures throw the
// implementation's error with a sentence the screens show.
class LibraryService {
public:
    virtual ~LibraryService() = default;

    virtual std::vector<Tenant> getTenants() = 0;
    // `currentUserId` limits a local list to the user's libraries; `mainLibraryDescription` is
    // what a local store gives the main library when it has to create it.
    virtual std::vector<Library> getLibraries(
        const std::string& tenantId, const std::optional<std::string>& currentUserId,
        const std::optional<std::string>& mainLibraryDescription = std::nullopt) = 0;
    // `profile`: further library fields as the library form builds them ("address", "phone",
    // "weekly_hours", ...), sent in their own order. `imagePath`: a local image file to upload.
    virtual Library createLibrary(const std::string& tenantId, const std::string& name, const std::string& description,
                                  const nlohmann::ordered_json& profile,
                                  const std::optional<std::string>& imagePath) = 0;
    // A new image wins over `removeImage`.
    virtual Library updateLibrary(const std::string& tenantId, const std::string& libraryId, const std::string& name,
                                  const std::string& description, const nlohmann::ordered_json& profile,
                                  const std::optional<std::string>& imagePath, bool removeImage) = 0;
    virtual void deleteLibrary(const std::string& libraryId) = 0;
    virtual std::optional<OrganizationSettings> getOrganizationSettings(const std::optional<std::string>& tenantId) = 0;
    // `logoPath`: a local logo image file to upload with the settings.
    virtual OrganizationSettings updateOrganizationSettings(const OrganizationSettings& settings,
                                                            const std::optional<std::string>& logoPath) = 0;
    // `tenantId`: the asking organization, whose own Library ID counts as free.
    virtual SubdomainCheckResult checkSubdomain(const std::string& subdomain,
                                                const std::optional<std::string>& tenantId) = 0;
    virtual LibraryDnaProfile getLibraryDna(const std::string& tenantId) = 0;
    virtual LibraryDnaProfile saveLibraryDna(const std::string& tenantId, const nlohmann::ordered_json& answers,
                                             long long currentStep, const std::string& status) = 0;
};

}  // namespace shelvora
