#pragma once

#include <string>
#include <vector>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_provider.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_settings.h"

namespace shelvora {

// The Library of Congress catalogue through its SRU service (version 1.1, MODS records). Its
// records lead the merge of an ISBN search; it gives no covers.
class LibraryOfCongressCatalogProvider final : public CatalogDiscoveryProvider {
public:
    static constexpr int kConfidence = 100;
    static constexpr int kIsbnRecords = 5;
    static constexpr int kSearchRecords = 10;

    explicit LibraryOfCongressCatalogProvider(CatalogDiscoverySettings settings) : _settings(std::move(settings)) {}

    std::string name() const override { return catalog_provider::kLibraryOfCongress; }
    std::optional<CatalogDiscoveryRecord> searchByIsbn(const CatalogIsbn& isbn) const override;
    std::vector<CatalogDiscoveryRecord> searchByTitle(const std::string& title) const override;
    std::vector<CatalogDiscoveryRecord> searchByAuthor(const std::string& author) const override;
    std::vector<CatalogDiscoveryRecord> searchByIssn(const std::string& issn) const override;

    // The records of one SRU answer. Throws CatalogDiscoveryError for a diagnostic (with its
    // message), for text that is not XML and for a document type declaration, which is refused
    // rather than expanded.
    static std::vector<CatalogDiscoveryRecord> parseSruResponse(const std::string& body);
    // The term of a CQL query: trimmed, backslashes doubled, a backslash before each double quote.
    static std::string escapeSruQuery(std::string_view text);

private:
    std::vector<CatalogDiscoveryRecord> searchSru(const std::string& query, int maximumRecords) const;

    CatalogDiscoverySettings _settings;
};

}  // namespace shelvora
