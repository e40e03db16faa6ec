#include "features/collection_manager/data/catalog_discovery/catalog_record_merge.h"

#include <algorithm>
#include <map>
#include <string>

#include "features/collection_manager/data/catalog_discovery/catalog_page_count.h"
#include "features/collection_manager/data/catalog_discovery/catalog_values.h"

namespace shelvora {
namespace {

namespace names = catalog_provider;
constexpr const char* kBest = "";  // stands for the record with the highest confidence

// The records to draw one field from, in the field's order of sources.
class SourceOrder {
public:
    SourceOrder(const CatalogDiscoveryRecord& best, const std::map<std::string, const CatalogDiscoveryRecord*>& byName)
        : _best(best), _byName(byName) {}

    std::vector<const CatalogDiscoveryRecord*> of(std::initializer_list<const char*> sources) const {
        std::vector<const CatalogDiscoveryRecord*> records;
        for (const char* source : sources) {
            if (std::string_view(source).empty()) {
                records.push_back(&_best);
            } else if (const auto found = _byName.find(source); found != _byName.end()) {
                records.push_back(found->second);
            }
        }
        return records;
    }

    std::string text(std::string CatalogDiscoveryRecord::*field, std::initializer_list<const char*> sources) const {
        std::vector<std::string> values;
        for (const auto* record : of(sources)) values.push_back(record->*field);
        return catalog_values::firstText(values);
    }

    std::vector<std::string> list(std::vector<std::string> CatalogDiscoveryRecord::*field,
                                  std::initializer_list<const char*> sources) const {
        std::vector<std::vector<std::string>> lists;
        for (const auto* record : of(sources)) lists.push_back(record->*field);
        return catalog_values::firstList(lists);
    }

private:
    const CatalogDiscoveryRecord& _best;
    const std::map<std::string, const CatalogDiscoveryRecord*>& _byName;
};

}  // namespace

std::optional<CatalogDiscoveryRecord> mergeCatalogDiscoveryRecords(const std::vector<CatalogDiscoveryRecord>& records) {
    if (records.empty()) return std::nullopt;
    std::map<std::string, const CatalogDiscoveryRecord*> byName;
    for (const auto& record : records) byName[record.provider] = &record;
    const auto best = std::max_element(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return a.confidence < b.confidence;  // the first of the highest confidence
    });
    const SourceOrder from(*best, byName);
    using R = CatalogDiscoveryRecord;

    CatalogDiscoveryRecord merged;
    merged.provider = names::kMerged;
    merged.confidence = best->confidence;
    merged.title = from.text(&R::title, {kBest, names::kOpenLibrary, names::kLibraryOfCongress, names::kCrossref,
                                         names::kOpenAlex});
    merged.subtitle = from.text(&R::subtitle, {kBest, names::kOpenLibrary, names::kCrossref});
    merged.authors = from.list(&R::authors, {names::kOpenLibrary, names::kLibraryOfCongress, names::kCrossref,
                                             names::kOpenAlex, kBest});
    merged.contributors =
        from.list(&R::contributors, {kBest, names::kLibraryOfCongress, names::kCrossref, names::kOpenAlex});
    merged.publisher = from.text(&R::publisher, {names::kOpenLibrary, kBest, names::kCrossref, names::kOpenAlex});
    merged.publishedYear = from.text(&R::publishedYear, {kBest, names::kOpenLibrary, names::kLibraryOfCongress,
                                                         names::kCrossref, names::kOpenAlex});
    merged.edition = from.text(&R::edition, {names::kOpenLibrary, kBest, names::kCrossref, names::kLibraryOfCongress});
    merged.volume = from.text(&R::volume, {names::kOpenLibrary, kBest, names::kCrossref, names::kOpenAlex,
                                           names::kLibraryOfCongress});
    std::vector<std::string> pages;
    for (const auto* record : from.of({names::kOpenLibrary, kBest})) pages.push_back(record->numberOfPages);
    merged.numberOfPages = firstValidCatalogPageCount(pages);
    merged.description = from.text(&R::description, {names::kCrossref, names::kOpenAlex, kBest, names::kOpenLibrary,
                                                     names::kLibraryOfCongress});
    merged.subjects = from.list(&R::subjects, {names::kLibraryOfCongress, names::kOpenLibrary, names::kCrossref,
                                               names::kOpenAlex, kBest});
    merged.language = from.text(&R::language, {kBest, names::kOpenLibrary, names::kLibraryOfCongress,
                                               names::kCrossref, names::kOpenAlex});
    merged.isbn10 = from.text(&R::isbn10, {kBest, names::kOpenLibrary, names::kCrossref});
    merged.isbn13 = from.text(&R::isbn13, {kBest, names::kOpenLibrary, names::kCrossref});
    merged.issn = from.text(&R::issn, {kBest, names::kOpenLibrary, names::kLibraryOfCongress});
    merged.lccn = from.text(&R::lccn, {names::kLibraryOfCongress, kBest});
    merged.lcc = from.text(&R::lcc, {names::kLibraryOfCongress, kBest});
    merged.ddc = from.text(&R::ddc, {names::kOpenLibrary, names::kLibraryOfCongress, kBest});
    merged.coverUrl = from.text(&R::coverUrl, {names::kOpenLibrary, kBest, names::kLibraryOfCongress});
    for (const auto& record : records) merged.metadata[record.provider] = record.metadata;
    return merged;
}

}  // namespace shelvora
