#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_list_filter.h"

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::collection {

// Whether the organization's list title index exists (made by the catalogue step).
bool holdingTitleIndexExists(sqlite::Connection& db);

// One library's list in title order holds its own holdings (ordered by their stored list title)
// and the organization's records it does not hold (virtual rows, ordered by the record's title).
// Sorting every row of a large library to show one page would hold the store for seconds, so the
// page's candidates are read by walking each part in its title index instead: the first `rows`
// holdings that pass `where`, then the virtual rows that pass it and sort no later than the last
// of those holdings (at most `rows`). The page itself is among these candidates.
//
// The answer is the candidates as JSON text, an array of [tenant_catalog_id, catalog_id,
// library_catalog_id] for selectFromListedLibrarySlots; none while either title index is missing
// (a store whose catalogue step has not run yet). `where` is collectionItemWhere's condition over
// the list's aliases; `rows` is the page's offset plus its limit.
std::optional<std::string> libraryTitlePageCandidates(sqlite::Connection& db, const std::string& tenantId,
                                                      const std::string& libraryId, const WhereParts& where,
                                                      bool ascending, int rows);

}  // namespace shelvora::collection
