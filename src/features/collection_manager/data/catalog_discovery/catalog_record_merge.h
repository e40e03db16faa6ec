#pragma once

#include <optional>
#include <vector>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_record.h"

namespace shelvora {

// One record filled field by field from the providers' records of one ISBN, each field from its
// own order of sources; none for an empty list.
std::optional<CatalogDiscoveryRecord> mergeCatalogDiscoveryRecords(const std::vector<CatalogDiscoveryRecord>& records);

}  // namespace shelvora
