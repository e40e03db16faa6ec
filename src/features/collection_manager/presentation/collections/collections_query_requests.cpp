#include "features/collection_manager/presentation/collections/collections_query_requests.h"

namespace shelvora {

CollectionListFilters collectionListFiltersOf(const CollectionsQuery& query, const std::vector<std::string>& periodicalKeys) {
    CollectionListFilters filters;
    filters.category = query.category;
    filters.libraryId = query.libraryId;
    filters.materialType = query.materialType;
    filters.materialTypeKeys = periodicalKeys;
    filters.materialTypeMode = "exclude";
    filters.search = query.search;
    filters.searchField = query.searchField;
    filters.smartList = query.smartList;
    filters.identifierState = query.identifierState;
    filters.searchMatch = query.searchMatch;
    return filters;
}

CollectionListOptions collectionListOptionsOf(const CollectionsQuery& query, const std::vector<std::string>& periodicalKeys) {
    CollectionListOptions options;
    options.category = query.category;
    options.identifierState = query.identifierState;
    options.materialType = query.materialType;
    options.materialTypeKeys = periodicalKeys;
    options.materialTypeMode = "exclude";
    options.deferTotal = true;
    options.searchField = query.searchField;
    options.searchMatch = query.searchMatch;
    options.smartList = query.smartList;
    options.sortAsc = query.sortAscending;
    options.sortKey = query.sortKey;
    return options;
}

}  // namespace shelvora
