#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_list_filter.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

// The every-library list sorted by a key of few values (material type, library) is read value by
// value in the sort's order, each value's holdings through an index in the order that breaks its
// ties, until the page is full: a page reads the rows it shows and those before it, never every
// holding of the organization, whatever the statistics.

// Whether the sort key is one the walk serves ("type", "libraryAccess").
bool collectionOrderWalksValues(const std::optional<std::string>& sortKey);

// What one page asks of the walk. `where` is collectionItemWhere's answer for the every-library
// list (no search); `columns` the select list of selectFromAllLibraries.
struct CollectionValueWalkPage {
    std::string tenantId;
    std::string sortKey;
    bool sortAsc = true;
    std::string_view columns;
    const WhereParts* where = nullptr;
    const CollectionListFilter* filter = nullptr;
    // The actor's libraries when restricted (collectionItemWhere's), else none.
    const std::optional<std::vector<std::string>>* accessibleLibraryIds = nullptr;
    int offset = 0;
    int limit = 25;
};

// The page's rows in collectionItemOrder's order for the key (holdingsOnly), or none when no walk
// serves: a filter with terms beside the types, an index missing, a holding whose type is its
// record's, too many values. The caller then sorts every match.
std::optional<std::vector<sqlite::Row>> walkCollectionValues(sqlite::Connection& db, const CollectionValueWalkPage& page);

}  // namespace shelvora::collection
