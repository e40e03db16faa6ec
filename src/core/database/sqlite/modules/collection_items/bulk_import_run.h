#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_item_read_hooks.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::collection {

// The bulk path of an import chunk, inside the chunk's transaction: imports the claimed rows it
// can take completely with set reads and batched writes, and answers item id -> row result for
// each row it took (empty when fewer than 25 rows qualify). It writes the same records, holdings,
// copies, identifiers and accession numbers the row-by-row path would; the derived summary and
// search rows are left to the caller through `deferred`. A database error, or any other fault,
// goes to the caller, which rolls the chunk back.
std::map<std::string, Json> fastImportCollectionRows(SqliteDatabase& database, const CollectionItemReadHooks& hooks,
                                                     sqlite::Connection& db, const std::string& tenantId,
                                                     const std::vector<sqlite::Row>& claimed,
                                                     const std::string& accessionMode, std::vector<Json>& deferred,
                                                     const std::optional<std::string>& actorId, const Json& definitions,
                                                     Json& timing);

}  // namespace shelvora::collection
