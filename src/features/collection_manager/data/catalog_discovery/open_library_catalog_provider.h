#pragma once

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_provider.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_settings.h"

namespace shelvora {

// Open Library's public JSON services: the edition of an ISBN with its authors' names, and the
// search service for titles, authors and ISSNs.
class OpenLibraryCatalogProvider final : public CatalogDiscoveryProvider {
public:
    static constexpr int kConfidence = 95;
    static constexpr std::size_t kMaxAuthors = 6;
    static constexpr std::size_t kSearchLimit = 10;

    explicit OpenLibraryCatalogProvider(CatalogDiscoverySettings settings) : _settings(std::move(settings)) {}

    std::string name() const override { return catalog_provider::kOpenLibrary; }
    std::optional<CatalogDiscoveryRecord> searchByIsbn(const CatalogIsbn& isbn) const override;
    std::vector<CatalogDiscoveryRecord> searchByTitle(const std::string& title) const override;
    std::vector<CatalogDiscoveryRecord> searchByAuthor(const std::string& author) const override;
    std::vector<CatalogDiscoveryRecord> searchByIssn(const std::string& issn) const override;

private:
    std::vector<CatalogDiscoveryRecord> search(const char* key, const std::string& query, const char* fields) const;
    // The names behind the edition's author keys; an author that fails is left out.
    std::vector<std::string> resolveAuthors(const nlohmann::ordered_json& authors) const;

    CatalogDiscoverySettings _settings;
};

}  // namespace shelvora
