#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/config/app_settings.h"

namespace shelvora {

class AppConfig;
class BackgroundExecutor;
class SecureApiClient;
class SqliteDatabase;

// The cover a discovery search found for an ISBN.
struct DiscoveredCover {
    std::string coverUrl;
    std::string provider;
};

// What the repository reads anew on every call: the mode, the organization, the store and the
// REST client, plus the helpers its work needs.
struct CollectionRepositoryBackend {
    std::function<AppMode()> mode;
    std::function<std::optional<std::string>()> tenantId;
    std::function<SqliteDatabase&()> localDatabase;
    std::function<std::shared_ptr<SecureApiClient>()> cloudApi;
    std::function<bool(std::string_view key)> hasPermission;
    // The organization's time zone as configured (none or blank: UTC), for days of cloud instants.
    std::function<std::string()> organizationTimeZone;
    // Runs the work started without waiting (local cover caching, contributions).
    std::shared_ptr<BackgroundExecutor> background;
    // Local cover fetch: the discovered cover of an ISBN (central catalogue, then the providers).
    std::function<std::optional<DiscoveredCover>(const std::string& isbn)> discoverCover;
    // The cloud cover cache's folder (the cloud data folder).
    std::function<std::filesystem::path()> cloudDataDirectory;
    // The local data folder, where stored digital files of copies lie (under "Collections").
    std::function<std::filesystem::path()> localDataDirectory;
    // The system's temporary folder, for image uploads.
    std::function<std::filesystem::path()> temporaryDirectory;

    // Everything from the application state, read live at each call.
    static CollectionRepositoryBackend forAppConfig(AppConfig& config, std::shared_ptr<BackgroundExecutor> background);
};

// The organization a repository call names: "local-organization" in local mode; in cloud mode the
// configured organization, trimmed, which must be set (sending the mode's name instead would
// reach no organization's data).
std::string collectionRepositoryOrganizationId(const CollectionRepositoryBackend& backend);

// Local mode only: moves the catalogue rows stored under the configured organization to the local
// organization, when one is configured and differs from it.
void normalizeLocalCollectionTenant(const CollectionRepositoryBackend& backend);

}  // namespace shelvora
