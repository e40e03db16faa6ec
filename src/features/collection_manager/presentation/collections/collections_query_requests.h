#pragma once

#include <string>
#include <vector>

#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/collections_query.h"

// The collections query as the repository's list, count and select-all requests take it; the
// periodical types are always left out (the periodicals page shows them).
namespace shelvora {

CollectionListFilters collectionListFiltersOf(const CollectionsQuery& query, const std::vector<std::string>& periodicalKeys);
CollectionListOptions collectionListOptionsOf(const CollectionsQuery& query, const std::vector<std::string>& periodicalKeys);

}  // namespace shelvora
