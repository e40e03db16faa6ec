#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_record.h"

namespace shelvora::catalog_candidates {

// The central catalogue first, then Open Library, the Library of Congress, Crossref, OpenAlex;
// any other name last.
int providerPriority(std::string_view provider);

// Stable-sorted by provider priority, then without repeats (the same ISBNs, title, publisher and
// year) and without candidates that have none of those.
std::vector<CatalogDiscoveryRecord> dedupe(std::vector<CatalogDiscoveryRecord> candidates);

// Candidates without a cover take one from another candidate of the same ISBN, else of the same
// title and year, title and publisher, or title.
std::vector<CatalogDiscoveryRecord> shareCovers(std::vector<CatalogDiscoveryRecord> candidates);

// Lower case, each run of other characters than a-z and 0-9 as one blank, trimmed.
std::string normalizeTitle(std::string_view text);

}  // namespace shelvora::catalog_candidates
