#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/services/interfaces/library_service.h"

namespace shelvora {

class SqliteDatabase;

// The organization and its libraries (branches) in local mode, over the local store's library
// module, which checks the actor's permissions and library access. Listing creates the main
// library once the organization profile exists. Library pictures are copied into the
// per-user application folder. Store refusals and file errors reach the caller unchanged.
class SqliteLibraryService final : public LibraryService {
public:
    static constexpr const char* kLocalOrganizationId = "local-organization";
    static constexpr const char* kDefaultOrganizationName = "Your Organization";

    explicit SqliteLibraryService(SqliteDatabase& database);

    std::vector<Tenant> getTenants() override;
    std::vector<Library> getLibraries(const std::string& tenantId, const std::optional<std::string>& currentUserId,
                                      const std::optional<std::string>& mainLibraryDescription = std::nullopt) override;
    Library createLibrary(const std::string& tenantId, const std::string& name, const std::string& description,
                          const nlohmann::ordered_json& profile, const std::optional<std::string>& imagePath) override;
    Library updateLibrary(const std::string& tenantId, const std::string& libraryId, const std::string& name,
                          const std::string& description, const nlohmann::ordered_json& profile,
                          const std::optional<std::string>& imagePath, bool removeImage) override;
    void deleteLibrary(const std::string& libraryId) override;
    std::optional<OrganizationSettings> getOrganizationSettings(const std::optional<std::string>& tenantId) override;
    OrganizationSettings updateOrganizationSettings(const OrganizationSettings& settings,
                                                    const std::optional<std::string>& logoPath) override;
    SubdomainCheckResult checkSubdomain(const std::string& subdomain,
                                        const std::optional<std::string>& tenantId) override;
    LibraryDnaProfile getLibraryDna(const std::string& tenantId) override;
    LibraryDnaProfile saveLibraryDna(const std::string& tenantId, const nlohmann::ordered_json& answers,
                                     long long currentStep, const std::string& status) override;

    // Copies the picture to "<application support>/library_images/<organization>/<library id>" plus
    // the source's lower-cased extension (".jpg" without one), replacing an earlier file; answers
    // the destination. Ids that could leave that folder are refused (std::invalid_argument).
    // Largest library picture taken.
    static constexpr std::size_t kMaxLibraryImageBytes = 8u * 1024u * 1024u;
    // The folder library pictures are copied into; only files below it are ever removed.
    static std::filesystem::path libraryImagesFolder();
    static std::filesystem::path storeLibraryImage(std::string_view organizationId, std::string_view libraryId,
                                                   const std::filesystem::path& source);
    // Whether the trimmed, lower-cased path starts with "http://" or "https://".
    static bool isRemoteLogoPath(const std::optional<std::string>& path);

private:
    SqliteDatabase& _database;
};

}  // namespace shelvora
