#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/data/collection_repository_backend.h"

namespace shelvora {

class AppConfig;
class Clock;

// What a location save names.
struct LocationSaveRequest {
    std::string organizationId;
    std::string libraryId;
    std::optional<std::string> locationId;  // none: a new location
    std::string code;
    std::string name;
    std::string description;
    std::optional<std::string> newPicturePath;      // a picture the librarian just chose
    std::optional<std::string> currentPicturePath;  // the location's stored picture
    bool removePicture = false;
};

// Shelf locations and stock checks for the screens, from the local store or the cloud service
// by the mode at each call. Answers the store's maps in both modes (a cloud answer may come
// wrapped in {"data": ...}). Failures reach the caller as exceptions carrying the message the
// screens show; calls are synchronous and run off the UI thread.
class LibraryLocationRepository {
public:
    using Json = nlohmann::ordered_json;

    explicit LibraryLocationRepository(CollectionRepositoryBackend backend, std::shared_ptr<const Clock> clock = nullptr);
    static LibraryLocationRepository forAppConfig(AppConfig& config);

    // {"locations", "total", "page", "per_page", "last_page"}.
    Json page(const std::string& organizationId, const std::string& libraryId, long long perPage,
              const std::string& search, long long page = 1);
    std::vector<Json> list(const std::string& organizationId, const std::string& libraryId);
    Json save(const LocationSaveRequest& request);
    void deleteLocation(const std::string& locationId, const std::optional<std::string>& currentPicturePath);
    // The codes of the first 20 locations matching the typed text (copy editor, issue receipt).
    std::vector<std::string> shelfCodeSuggestions(const std::string& organizationId, const std::string& libraryId,
                                                  const std::string& text);

    Json createInventorySession(bool allLocations, const std::string& libraryId,
                                const std::vector<std::string>& locationCodes, const std::string& name,
                                const std::string& organizationId);
    Json scanInventory(const std::string& identifier, const std::string& libraryId, const std::string& method,
                       const std::string& observedLocation, const std::string& sessionId,
                       const std::string& organizationId);
    Json resolveInventory(const std::string& action, const std::string& itemId, const std::string& libraryId,
                          const std::string& sessionId, const std::string& organizationId);
    Json completeInventory(const std::string& libraryId, const std::string& sessionId,
                           const std::string& organizationId);
    Json inventoryDetail(const std::string& libraryId, const std::string& locationCode, long long page,
                         const std::string& result, const std::string& sessionId, const std::string& organizationId,
                         long long perPage = 25);
    Json inventorySessionPage(const std::string& organizationId, const std::string& libraryId, long long page,
                              const std::string& status);

private:
    bool isLocal() const;
    std::shared_ptr<SecureApiClient> api() const;
    Json saveLocal(const LocationSaveRequest& request);
    Json saveCloud(const LocationSaveRequest& request);
    Json postInventory(const std::string& path, const Json& body, const char* member);
    template <typename Fn>
    Json localInventory(const char* operation, const char* successLine, Fn&& action);

    CollectionRepositoryBackend _backend;
    std::shared_ptr<const Clock> _clock;
};

}  // namespace shelvora
