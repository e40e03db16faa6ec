#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/calendar_date.h"

// One catalogue item as the collection screens read it back (CollectionItemRow): every key always
// present, in a fixed order, from one row of the list or detail query and the item's copies.
namespace shelvora::collection {

// Serialises the query row with its raw copies rows (oldest first). Copy rows appear in
// "copyRows" only with includeCopyRows; owningLibraries lists {id, name} maps.
Json serializeCollectionItemRow(const sqlite::Row& row, const std::vector<sqlite::Row>& rawCopies,
                                bool includeCopyRows, const Json& owningLibraries, const CalendarDate& today);

// The libraries holding at least one live copy of each organization record that the page shows
// as a virtual row: organization record id -> [{id, name}], ordered by name (any case), then id.
// No virtual row: no query.
std::map<std::string, Json> collectionOwningLibrariesByTenantCatalog(sqlite::Connection& executor,
                                                                      const std::string& tenantId,
                                                                      const std::vector<sqlite::Row>& rows);

}  // namespace shelvora::collection
