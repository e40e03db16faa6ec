#pragma once

#include <nlohmann/json_fwd.hpp>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_provider.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_settings.h"

namespace shelvora {

// The Crossref REST API's works, restricted to books: ISBN, title and author searches.
class CrossrefCatalogProvider final : public CatalogDiscoveryProvider {
public:
    static constexpr int kConfidence = 88;

    explicit CrossrefCatalogProvider(CatalogDiscoverySettings settings) : _settings(std::move(settings)) {}

    std::string name() const override { return catalog_provider::kCrossref; }
    std::optional<CatalogDiscoveryRecord> searchByIsbn(const CatalogIsbn& isbn) const override;
    std::vector<CatalogDiscoveryRecord> searchByTitle(const std::string& title) const override;
    std::vector<CatalogDiscoveryRecord> searchByAuthor(const std::string& author) const override;

    // One work as a record; `isbn` fills the ISBNs the work lacks.
    static CatalogDiscoveryRecord mapWork(const nlohmann::ordered_json& work, const CatalogIsbn& isbn,
                                          const CatalogDiscoverySettings& settings);

private:
    // The object elements of the answer's message.items (nothing for another shape).
    std::vector<nlohmann::ordered_json> works(const std::string& queryKey, const std::string& query,
                                              std::size_t rows) const;
    std::vector<CatalogDiscoveryRecord> search(const std::string& queryKey, const std::string& query) const;

    CatalogDiscoverySettings _settings;
};

}  // namespace shelvora
