#pragma once

#include <optional>
#include <string>
#include <vector>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_record.h"
#include "features/collection_manager/data/catalog_discovery/catalog_isbn.h"

namespace shelvora {

// One outside bibliographic service. Providers hold no state, so one instance serves every
// search, from several threads at once. Operations block until answered and throw their
// failures (transport, time-out, a status they reject, malformed data) to the caller.
class CatalogDiscoveryProvider {
public:
    virtual ~CatalogDiscoveryProvider() = default;

    virtual std::string name() const = 0;
    virtual std::optional<CatalogDiscoveryRecord> searchByIsbn(const CatalogIsbn& isbn) const = 0;
    virtual std::vector<CatalogDiscoveryRecord> searchByTitle(const std::string& title) const = 0;
    virtual std::vector<CatalogDiscoveryRecord> searchByAuthor(const std::string& author) const {
        return searchByTitle(author);
    }
    // Services without an ISSN search answer nothing and send nothing.
    virtual std::vector<CatalogDiscoveryRecord> searchByIssn(const std::string& /*issn*/) const { return {}; }
};

}  // namespace shelvora
