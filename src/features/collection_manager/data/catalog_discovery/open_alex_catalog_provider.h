#pragma once

#include <nlohmann/json_fwd.hpp>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_provider.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_settings.h"

namespace shelvora {

// The OpenAlex API's works, restricted to books: ISBN and title searches (authors are searched
// as titles).
class OpenAlexCatalogProvider final : public CatalogDiscoveryProvider {
public:
    static constexpr int kConfidence = 82;

    explicit OpenAlexCatalogProvider(CatalogDiscoverySettings settings) : _settings(std::move(settings)) {}

    std::string name() const override { return catalog_provider::kOpenAlex; }
    std::optional<CatalogDiscoveryRecord> searchByIsbn(const CatalogIsbn& isbn) const override;
    std::vector<CatalogDiscoveryRecord> searchByTitle(const std::string& title) const override;

    static CatalogDiscoveryRecord mapWork(const nlohmann::ordered_json& work, const CatalogIsbn& isbn);

private:
    std::vector<nlohmann::ordered_json> works(const std::string& query, std::size_t perPage) const;

    CatalogDiscoverySettings _settings;
};

}  // namespace shelvora
