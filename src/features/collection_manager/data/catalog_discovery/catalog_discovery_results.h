#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_record.h"

namespace shelvora {

enum class CatalogDiscoveryStatus { found, notFound, invalid };
// Where a step ran: the central catalogue of the cloud service, or an outside service.
enum class CatalogDiscoveryStage { central, provider };
enum class CatalogProviderStatus { searching, fulfilled, missed, failed };

struct CatalogProviderOutcome {
    std::string provider;
    CatalogProviderStatus status = CatalogProviderStatus::missed;

    bool operator==(const CatalogProviderOutcome&) const = default;
};

// The answer of an ISBN search. The record to apply is `mergedRecord`, else `primaryRecord`.
struct CatalogDiscoveryResult {
    CatalogDiscoveryStatus status = CatalogDiscoveryStatus::notFound;
    std::optional<CatalogDiscoveryRecord> primaryRecord;
    std::optional<CatalogDiscoveryRecord> mergedRecord;
    std::vector<CatalogProviderOutcome> outcomes;  // one per source asked, in provider order
};

// The answer of a title, author, ISSN or OCLC search.
struct CatalogTitleDiscoveryResult {
    CatalogDiscoveryStatus status = CatalogDiscoveryStatus::notFound;
    std::string query;
    std::vector<CatalogDiscoveryRecord> candidates;  // at most 40, in provider priority order
    std::vector<CatalogProviderOutcome> outcomes;
};

// One step of one source, as a screen shows it live.
struct CatalogProviderProgress {
    std::string provider;
    CatalogDiscoveryStage stage = CatalogDiscoveryStage::provider;
    CatalogProviderStatus status = CatalogProviderStatus::searching;
    std::optional<CatalogDiscoveryRecord> record{};    // with a fulfilled ISBN step
    std::vector<CatalogDiscoveryRecord> candidates{};  // with a fulfilled list step
    std::optional<std::string> error{};                // the failure's message, with a failed step
};

// Receives progress values one at a time (never two calls at once), on the thread of whichever
// step finished; a screen hands them to its UI thread.
using CatalogProgressCallback = std::function<void(const CatalogProviderProgress&)>;

}  // namespace shelvora
