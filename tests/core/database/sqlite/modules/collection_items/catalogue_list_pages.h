#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_list_query.h"

namespace shelvora::testing {

// The collections list as a librarian reads it: with no filter, a search of every field, each
// status, a missing identifier and each smart list, then `extra`; each of those also within
// library L1. Every filter's first page under each sort, and its count.
inline void readCatalogueListPages(collection::CollectionListQuery& list, const std::string& tenant,
                                   const std::vector<collection::CollectionListFilter>& extra = {}) {
    std::vector<collection::CollectionListFilter> filters(1);
    filters.emplace_back().search = "held";
    filters.back().searchField = "all";
    filters.emplace_back().status = "Available";
    filters.emplace_back().status = "issued";
    filters.emplace_back().identifierState = "missing_copy_identifier";
    for (const char* smart : {"popular", "no_copies", "needs_attention", "reference_restricted", "missing_identifiers"}) {
        filters.emplace_back().smartList = smart;
    }
    filters.insert(filters.end(), extra.begin(), extra.end());
    const std::size_t unscoped = filters.size();
    for (std::size_t i = 0; i < unscoped; ++i) {
        filters.push_back(filters[i]);
        filters.back().libraryId = "L1";
    }
    for (const auto& filter : filters) {
        for (const char* sort : {"", "title", "copies", "status"}) {
            collection::CollectionItemPageRequest request;
            request.tenantId = tenant;
            request.limit = 5;
            request.filter = filter;
            if (*sort != '\0') request.sortKey = sort;
            list.getCollectionItemRows(request);
        }
        list.countCollectionItemRows(tenant, filter);
    }
}

}  // namespace shelvora::testing
