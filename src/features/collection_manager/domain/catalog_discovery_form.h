#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_record.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_results.h"

// How the add-item dialog shows and uses what the catalogue lookups answer: the sources' labels
// and states, the candidate list, and a found record written into the entry form's values.
namespace shelvora {

struct CatalogDiscoverySettings;
struct CatalogDiscoveryTexts;

// The sources in the order the candidate overlay lists them.
const std::vector<std::string>& discoverySourceOrder();
// The central catalogue 0, Open Library 1, the Library of Congress 2, Crossref 3, OpenAlex 4, any
// other name 99.
int discoveryProviderPriority(std::string_view provider);
// "Shelvora", "Open Library", ... (the same in every language); any other name as it is.
std::string discoveryProviderLabel(std::string_view provider);
std::string_view discoveryStatusLabel(const CatalogDiscoveryTexts& texts, CatalogProviderStatus status);

// The state of each source in the running or last lookup, in the order the sources first
// reported.
class DiscoverySourceSteps {
public:
    void set(const std::string& provider, CatalogProviderStatus status);
    void clear() { _entries.clear(); }
    std::optional<CatalogProviderStatus> statusOf(std::string_view provider) const;
    bool anyFailed() const;
    const std::vector<std::pair<std::string, CatalogProviderStatus>>& entries() const { return _entries; }

private:
    std::vector<std::pair<std::string, CatalogProviderStatus>> _entries;
};

// "Shelvora: No match - Open Library: Checking - ...".
std::string formatDiscoverySteps(const CatalogDiscoveryTexts& texts, const DiscoverySourceSteps& steps);

// Best sources first (stable), the first of each ISBN-13 / ISBN-10 / title / publisher / year
// key kept, candidates without any of those dropped, at most 40.
std::vector<CatalogDiscoveryRecord> dedupeTitleCandidates(std::vector<CatalogDiscoveryRecord> candidates);
inline constexpr std::size_t kMaxTitleCandidates = 40;

// The record's cover address, else Open Library's large cover of its ISBN-13 (else ISBN-10);
// empty when it has neither.
std::string catalogCandidateCoverUrl(const CatalogDiscoveryRecord& record, const CatalogDiscoverySettings& settings);

// Record texts and lists as the form takes them: trimmed, Open Library paths and author ids
// removed, lists joined with ", ".
std::string cleanCatalogText(std::string_view text);
std::vector<std::string> cleanCatalogList(const std::vector<std::string>& values);

// The ISBN value of a record ({"input", "clean", "isbn10", "isbn13", "version"}).
nlohmann::ordered_json discoveryIsbnValue(const CatalogDiscoveryRecord& record);

// The entry form's data fields with the record written in: only into keys the form already has,
// only non-blank values (the ISBN always, the record's metadata always as "discoveryMetadata");
// a cover only over https.
nlohmann::ordered_json applyDiscoveryRecordToDataFields(const nlohmann::ordered_json& dataFields,
                                                         const CatalogDiscoveryRecord& record);
// The shared copy values the record fills (page count and language), only where the copy fields
// have that key.
std::vector<std::pair<std::string, std::string>> discoveryCopyDefaults(const nlohmann::ordered_json& sharedCopyValues,
                                                                       const CatalogDiscoveryRecord& record);

}  // namespace shelvora
