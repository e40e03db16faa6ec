#pragma once

#include <string>

#include "core/database/sqlite/sqlite_connection.h"

// The stored keys and indexes the stock check reads go through: each item's shelf codes trimmed
// and lower-cased (so one shelf's items are read through an index, not by folding every item of
// the check), and the order of the verification list held by an index.
namespace shelvora::library_locations {

// The rank of a result in the verification list (problems first). The ordering index is built
// on this very expression: a query sorts through the index only while it uses the same text.
inline constexpr const char* kInventoryResultRankSql =
    "CASE result WHEN 'unknown' THEN 0 WHEN 'missing' THEN 1 WHEN 'misplaced' THEN 2 WHEN 'pending' THEN 3 "
    "ELSE 4 END";

// The key of a shelf code bound as the statement parameter `parameter`, as every writer stores
// it: what LOWER(TRIM(COALESCE(code, ''))) gives.
inline std::string inventoryLocationKeySql(const char* parameter = "?") {
    return std::string("LOWER(TRIM(COALESCE(") + parameter + ", '')))";
}

// Adds the location key columns when missing, fills them for items written without them, builds
// the indexes and recounts every session's counters from its items. May run any number of times.
void ensureInventoryItemKeys(sqlite::Connection& db);

}  // namespace shelvora::library_locations
