#include "features/collection_manager/domain/catalog_discovery_form.h"

#include "core/utils/text.h"
#include "features/collection_manager/data/catalog_discovery/catalog_candidates.h"
#include "features/collection_manager/data/catalog_discovery/catalog_cover_urls.h"
#include "features/collection_manager/data/catalog_discovery/catalog_values.h"
#include "features/collection_manager/domain/catalog_discovery_texts.h"
#include "features/collection_manager/domain/catalog_edit_values.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// The per-source details of a record: its metadata entry of that source, or the whole metadata
// when the record comes from that source.
Json discoveryDetailsOf(const CatalogDiscoveryRecord& record, const char* provider) {
    const Json& metadata = record.metadata;
    if (metadata.is_object()) {
        const auto entry = metadata.find(provider);
        if (entry != metadata.end() && entry->is_object()) return *entry;
        if (record.provider == provider) return metadata;
    }
    return Json::object();
}

std::string joinedCatalogList(const std::vector<std::string>& values) { return join(cleanCatalogList(values), ", "); }

// Writes a non-blank text into a key the group already has.
void writeDiscoveryText(Json& group, const char* key, const std::string& value) {
    if (!group.is_object() || !group.contains(key) || isBlank(value)) return;
    group[key] = value;
}

}  // namespace

const std::vector<std::string>& discoverySourceOrder() {
    static const std::vector<std::string> kOrder = {catalog_provider::kCentral, catalog_provider::kOpenLibrary,
                                                    catalog_provider::kLibraryOfCongress, catalog_provider::kCrossref,
                                                    catalog_provider::kOpenAlex};
    return kOrder;
}

int discoveryProviderPriority(std::string_view provider) { return catalog_candidates::providerPriority(provider); }

std::string discoveryProviderLabel(std::string_view provider) {
    if (provider == catalog_provider::kCentral) return "Shelvora";
    if (provider == catalog_provider::kOpenLibrary) return "Open Library";
    if (provider == catalog_provider::kLibraryOfCongress) return "Library of Congress";
    if (provider == catalog_provider::kCrossref) return "Crossref";
    if (provider == catalog_provider::kOpenAlex) return "OpenAlex";
    return std::string(provider);
}

std::string_view discoveryStatusLabel(const CatalogDiscoveryTexts& texts, CatalogProviderStatus status) {
    switch (status) {
        case CatalogProviderStatus::searching: return texts.checking;
        case CatalogProviderStatus::fulfilled: return texts.found;
        case CatalogProviderStatus::missed: return texts.noMatch;
        case CatalogProviderStatus::failed: break;
    }
    return texts.failed;
}

void DiscoverySourceSteps::set(const std::string& provider, CatalogProviderStatus status) {
    for (auto& entry : _entries) {
        if (entry.first == provider) {
            entry.second = status;
            return;
        }
    }
    _entries.emplace_back(provider, status);
}

std::optional<CatalogProviderStatus> DiscoverySourceSteps::statusOf(std::string_view provider) const {
    for (const auto& entry : _entries) {
        if (entry.first == provider) return entry.second;
    }
    return std::nullopt;
}

bool DiscoverySourceSteps::anyFailed() const {
    for (const auto& entry : _entries) {
        if (entry.second == CatalogProviderStatus::failed) return true;
    }
    return false;
}

std::string formatDiscoverySteps(const CatalogDiscoveryTexts& texts, const DiscoverySourceSteps& steps) {
    std::vector<std::string> parts;
    for (const auto& [provider, status] : steps.entries()) {
        parts.push_back(discoveryProviderLabel(provider) + ": " + std::string(discoveryStatusLabel(texts, status)));
    }
    return join(parts, " - ");
}

std::vector<CatalogDiscoveryRecord> dedupeTitleCandidates(std::vector<CatalogDiscoveryRecord> candidates) {
    std::vector<CatalogDiscoveryRecord> kept = catalog_candidates::dedupe(std::move(candidates));
    if (kept.size() > kMaxTitleCandidates) kept.resize(kMaxTitleCandidates);
    return kept;
}

std::string catalogCandidateCoverUrl(const CatalogDiscoveryRecord& record, const CatalogDiscoverySettings& settings) {
    const std::string cover = trim(record.coverUrl);
    if (!cover.empty()) return cover;
    std::string isbn;
    for (char c : isBlank(record.isbn13) ? record.isbn10 : record.isbn13) {
        if ((c >= '0' && c <= '9') || c == 'X' || c == 'x') isbn += c;
    }
    return isbn.empty() ? std::string() : catalog_covers::openLibraryCoverByIsbn(settings, isbn);
}

std::string cleanCatalogText(std::string_view text) { return catalog_values::cleanString(text); }

std::vector<std::string> cleanCatalogList(const std::vector<std::string>& values) {
    Json list = Json::array();
    for (const auto& value : values) list.push_back(value);
    return catalog_values::stringList(list);
}

Json discoveryIsbnValue(const CatalogDiscoveryRecord& record) {
    const std::string isbn13 = cleanCatalogText(record.isbn13);
    const std::string isbn10 = cleanCatalogText(record.isbn10);
    const std::string input = isbn13.empty() ? isbn10 : isbn13;
    const std::string version = !isbn13.empty() ? "13" : (!isbn10.empty() ? "10" : "");
    return Json{{"input", input}, {"clean", input}, {"isbn10", isbn10}, {"isbn13", isbn13}, {"version", version}};
}

Json applyDiscoveryRecordToDataFields(const Json& dataFields, const CatalogDiscoveryRecord& record) {
    Json result = dataFields.is_object() ? dataFields : Json::object();
    Json basic = result.value("basic", Json::object());
    Json publication = result.value("publication", Json::object());
    Json classification = result.value("classification", Json::object());

    writeDiscoveryText(basic, "title", cleanCatalogText(record.title));
    writeDiscoveryText(basic, "subtitle", cleanCatalogText(record.subtitle));
    writeDiscoveryText(basic, "author", joinedCatalogList(record.authors));
    std::vector<std::string> contributors = cleanCatalogList(record.contributors);
    if (contributors.empty()) {
        // The authors after the first stand in for contributors.
        const std::vector<std::string> authors = cleanCatalogList(record.authors);
        if (authors.size() > 1) contributors.assign(authors.begin() + 1, authors.end());
    }
    writeDiscoveryText(basic, "contributors", join(contributors, ", "));
    writeDiscoveryText(basic, "publisher", cleanCatalogText(record.publisher));
    writeDiscoveryText(basic, "subject", joinedCatalogList(record.subjects));
    writeDiscoveryText(basic, "description", cleanCatalogText(record.description));
    writeDiscoveryText(basic, "numberOfPages", cleanCatalogText(record.numberOfPages));
    if (basic.contains("isbn")) basic["isbn"] = discoveryIsbnValue(record);
    writeDiscoveryText(basic, "issn", cleanCatalogText(record.issn));
    if (const auto imageKey = catalogEditImageFieldKey(basic)) {
        // Outside addresses are taken only over https.
        const Json cover = catalogEditCoverValue(cleanCatalogText(record.coverUrl));
        if (!cover.is_null()) basic[*imageKey] = cover;
    }

    writeDiscoveryText(publication, "edition", cleanCatalogText(record.edition));
    writeDiscoveryText(publication, "volume", cleanCatalogText(record.volume));
    writeDiscoveryText(publication, "publicationYear", cleanCatalogText(record.publishedYear));
    const Json openLibrary = discoveryDetailsOf(record, catalog_provider::kOpenLibrary);
    writeDiscoveryText(publication, "seriesName",
                       join(catalog_values::stringList(openLibrary.value("series", Json())), ", "));

    const std::string ddc = cleanCatalogText(record.ddc);
    const std::string lcc = cleanCatalogText(record.lcc);
    writeDiscoveryText(classification, "ddcNumber", ddc);
    writeDiscoveryText(classification, "lccNumber", lcc);
    const Json loc = discoveryDetailsOf(record, catalog_provider::kLibraryOfCongress);
    const std::string callNumber = catalog_values::cleanText(loc.value("callNumber", Json()));
    if (callNumber != lcc && callNumber != ddc) writeDiscoveryText(classification, "callNumber", callNumber);

    if (!basic.empty() || result.contains("basic")) result["basic"] = basic;
    if (!publication.empty() || result.contains("publication")) result["publication"] = publication;
    if (!classification.empty() || result.contains("classification")) result["classification"] = classification;
    result["discoveryMetadata"] = record.metadata.is_object() ? record.metadata : Json::object();
    return result;
}

std::vector<std::pair<std::string, std::string>> discoveryCopyDefaults(const Json& sharedCopyValues,
                                                                       const CatalogDiscoveryRecord& record) {
    std::vector<std::pair<std::string, std::string>> updates;
    if (!sharedCopyValues.is_object()) return updates;
    const std::pair<const char*, std::string> candidates[] = {{"numberOfPages", cleanCatalogText(record.numberOfPages)},
                                                              {"language", cleanCatalogText(record.language)}};
    for (const auto& [key, value] : candidates) {
        if (sharedCopyValues.contains(key) && !isBlank(value)) updates.emplace_back(key, value);
    }
    return updates;
}

}  // namespace shelvora
