#include "features/collection_manager/domain/collections_query.h"

#include <algorithm>

#include "core/utils/text.h"

namespace shelvora {

const std::vector<std::string>& collectionSearchFieldKeys() {
    static const std::vector<std::string> kKeys{"all",    "title",      "author",    "isbn13",
                                                "isbn10", "identifier", "accession", "barcode"};
    return kKeys;
}

const std::vector<std::string>& collectionSmartListKeys() {
    static const std::vector<std::string> kKeys{"all",           "missing_identifiers",  "missing_cover", "no_copies",
                                                "needs_attention", "reference_restricted", "recent"};
    return kKeys;
}

int collectionActiveFilterCount(const CollectionsQuery& query) {
    int count = 0;
    for (const auto* value : {&query.materialType, &query.category, &query.libraryId, &query.identifierState}) {
        if (!value->empty()) ++count;
    }
    return count;
}

std::string collectionEffectiveLibraryId(const std::string& libraryFilter, const std::string& activeLibraryId) {
    std::string chosen = trim(libraryFilter);
    return chosen.empty() ? trim(activeLibraryId) : chosen;
}

void applyCollectionSort(CollectionsQuery& query, const std::string& key) {
    if (key == query.sortKey) {
        query.sortAscending = !query.sortAscending;
    } else {
        query.sortKey = key;
        query.sortAscending = true;
    }
}

int collectionPageCount(long long totalCount, std::size_t rowCount, int perPage) {
    const long long total = totalCount > 0 ? totalCount : static_cast<long long>(rowCount);
    const long long size = std::max(perPage, 1);
    return static_cast<int>(std::max<long long>(1, (total + size - 1) / size));
}

}  // namespace shelvora
