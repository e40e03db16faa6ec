#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "features/collection_manager/data/collection_repository_backend.h"

namespace shelvora {

// The shelf locations of a library, a page at a time: the local store's library_locations in
// local mode, GET "/library-locations" in cloud mode. Answers {"locations": [{"code", "name"}],
// "page", "perPage"}. Calls are synchronous; failures are logged and passed on.
class LibraryLocationRepository {
public:
    explicit LibraryLocationRepository(CollectionRepositoryBackend backend);

    nlohmann::ordered_json page(const std::string& tenantId, const std::string& libraryId, int perPage,
                                const std::string& search, int page = 1);

private:
    nlohmann::ordered_json load(const std::string& tenantId, const std::string& libraryId, int perPage,
                                const std::string& search, int page);

    CollectionRepositoryBackend _backend;
};

}  // namespace shelvora
