#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_record.h"
#include "features/collection_manager/data/catalog_discovery/catalog_isbn.h"

namespace shelvora {

struct CatalogDiscoverySettings;

namespace open_library {

// The record of an edition answer, with the author names resolved from its author keys.
CatalogDiscoveryRecord mapEdition(const nlohmann::ordered_json& edition, const CatalogIsbn& isbn,
                                  const std::vector<std::string>& authorNames, const CatalogDiscoverySettings& settings);
// The record of one search result.
CatalogDiscoveryRecord mapSearchDoc(const nlohmann::ordered_json& doc, const CatalogDiscoverySettings& settings);

// The first value with exactly `length` digits, as those digits; else empty (an ISBN-10 ending
// in X has nine digits and is never picked).
std::string findIsbn(const std::vector<std::string>& values, std::size_t length);

// Whether an author key from an answer may be requested: "/authors/OL<digits>A" and nothing else.
bool isAuthorKey(std::string_view key);

}  // namespace open_library
}  // namespace shelvora
