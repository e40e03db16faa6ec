#pragma once

#include <string>
#include <vector>

// What the collections page asks the catalogue for: search, smart list, filters and sort. Paging
// is kept apart, because the same query serves the list, the count and select-all.
namespace shelvora {

struct CollectionsQuery {
    std::string search;  // trimmed
    std::string searchField = "all";
    std::string searchMatch = "contains";
    std::string smartList = "all";
    std::string materialType;
    std::string category;
    std::string libraryId;  // the effective library
    std::string identifierState;
    std::string sortKey = "title";
    bool sortAscending = true;

    bool operator==(const CollectionsQuery&) const = default;
};

// "all", "title", "author", "isbn13", "isbn10", "identifier", "accession", "barcode".
const std::vector<std::string>& collectionSearchFieldKeys();
// "all", "missing_identifiers", "missing_cover", "no_copies", "needs_attention",
// "reference_restricted", "recent".
const std::vector<std::string>& collectionSmartListKeys();

// The number of filters in force: material type, category, the effective library and the
// identifier state, each when not empty.
int collectionActiveFilterCount(const CollectionsQuery& query);

// The library every query uses: the chosen filter, else the active library, both trimmed.
std::string collectionEffectiveLibraryId(const std::string& libraryFilter, const std::string& activeLibraryId);

// The sort after a header press: the same key flips the direction, another starts ascending.
void applyCollectionSort(CollectionsQuery& query, const std::string& key);

// At least 1: the total (or the row count while no total is known) over the page size, rounded up.
int collectionPageCount(long long totalCount, std::size_t rowCount, int perPage);

}  // namespace shelvora
