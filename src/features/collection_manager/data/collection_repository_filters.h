#pragma once

#include "core/database/sqlite/modules/collection_items/collection_list_filter.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "features/collection_manager/data/collection_item_repository.h"

// The collections list filters in their two forms: the store's filter and the query parameters
// of the cloud list, shared by the list, the count and the select-all ids.
namespace shelvora::collection_repository {

// A category filter needs one specific material type and must be a JSON string; throws otherwise.
void requireCategoryFilter(const std::string& category, const std::string& materialType);

collection::CollectionListFilter listFilterOf(const CollectionListFilters& filters);
// "search" to "identifier_state", in the order the cloud list reads them.
cloud::CloudQuery& addListFilterParams(cloud::CloudQuery& query, const CollectionListFilters& filters);

}  // namespace shelvora::collection_repository
