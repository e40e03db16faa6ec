#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Catalogue discovery (src/features/collection_manager/data/catalog_discovery/): the
// CatalogDiscoveryService asks the cloud service's shared catalogue, then the providers (one file
// each: Open Library, Library of Congress SRU, Crossref, OpenAlex) on threads of their own, and
// merges, orders and de-duplicates their records. Every outside request goes through
// catalog_request::get (one HttpClient per request, a time limit and a body cap); answers are
// decoded with a nesting limit, SRU XML with pugixml and no document type declaration. Service
// addresses and the "mailto" contact are environment settings (CatalogDiscoverySettings), and
// every cover address handed out passes catalog_covers::safeCoverUrl.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_provider.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_results.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_settings.h"

namespace shelvora {

class SecureApiClient;

// Looks bibliographic data up for the catalogue entry screens and the batch cover fetch: an ISBN
// in the cloud service's shared catalogue first and, when it has no record, in the four outside
// services at once (their records merged); titles, authors and ISSNs in the four services at
// once (candidates shared covers, ordered, de-duplicated and cut to 40); OCLC numbers in Open
// Library's books service.
//
// Searches block until every source has answered or failed, so screens run them off the UI
// thread. The service keeps no state between calls.
class CatalogDiscoveryService {
public:
    static constexpr std::size_t kMaxCandidates = 40;
    static constexpr const char* kCentralPath = "/public/collection/discovery/isbn/central";

    // Open Library, the Library of Congress, Crossref and OpenAlex on these settings, in that order.
    static std::vector<std::shared_ptr<const CatalogDiscoveryProvider>> defaultProviders(
        const CatalogDiscoverySettings& settings);

    // `cloudApi` reaches the shared catalogue; `providers` unset: the default list.
    CatalogDiscoveryService(std::shared_ptr<SecureApiClient> cloudApi, CatalogDiscoverySettings settings,
                            std::vector<std::shared_ptr<const CatalogDiscoveryProvider>> providers = {});

    CatalogDiscoveryResult searchByIsbn(std::string_view value, const CatalogProgressCallback& onProgress = {}) const;
    // A map as normalizeCatalogIsbn accepts it.
    CatalogDiscoveryResult searchByIsbnValue(const nlohmann::ordered_json& value,
                                             const CatalogProgressCallback& onProgress = {}) const;
    CatalogTitleDiscoveryResult searchByTitle(std::string_view title, const CatalogProgressCallback& onProgress = {}) const;
    CatalogTitleDiscoveryResult searchByAuthor(std::string_view author,
                                               const CatalogProgressCallback& onProgress = {}) const;
    CatalogTitleDiscoveryResult searchByIssn(std::string_view issn, const CatalogProgressCallback& onProgress = {}) const;
    // Throws the request's failures (a status outside 2xx included) to the caller.
    CatalogTitleDiscoveryResult searchByOclc(std::string_view oclc) const;

private:
    enum class ListKind { title, author, issn };

    CatalogDiscoveryResult searchByNormalizedIsbn(const CatalogIsbn& isbn, const CatalogProgressCallback& onProgress) const;
    std::optional<CatalogDiscoveryRecord> searchCentral(const CatalogIsbn& isbn,
                                                        const CatalogProgressCallback& report) const;
    CatalogTitleDiscoveryResult searchList(ListKind kind, const std::string& query,
                                           const CatalogProgressCallback& onProgress) const;
    // The record with a cover address that downloads accept (or none).
    CatalogDiscoveryRecord withSafeCover(CatalogDiscoveryRecord record) const;

    std::shared_ptr<SecureApiClient> _cloudApi;
    CatalogDiscoverySettings _settings;
    std::vector<std::shared_ptr<const CatalogDiscoveryProvider>> _providers;
};

}  // namespace shelvora
