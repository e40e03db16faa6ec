#include "core/database/sqlite/modules/collection_items/holding_created_indexes.h"

#include <array>
#include <string>

#include "core/database/sqlite/kept_tally.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_index_statistics.h"

namespace shelvora::collection {

// Named apart: this file is compiled together with others of the catalogue.
namespace holding_created_indexes_detail {

constexpr std::array<const char*, 3> kColumns = {"tenant_id", "created_at", "deleted_at"};

}  // namespace holding_created_indexes_detail

void ensureHoldingCreatedIndexes(sqlite::Connection& db) {
    if (!sqlite::tableHasColumns(db, "library_catalogs", holding_created_indexes_detail::kColumns)) return;
    // The count compares datetime() of the stored text, which the index keeps: a time stored in
    // another form sorts where the list reads it.
    sqlite::createIndexWithStatistics(db, kHoldingCreatedIndex,
                                      "library_catalogs(tenant_id, datetime(created_at)) WHERE deleted_at IS NULL");
    // Holdings are written with a creation time: this one holds only the few rows written without.
    sqlite::createIndexWithStatistics(db, kHoldingUndatedIndex,
                                      "library_catalogs(tenant_id) WHERE created_at IS NULL AND deleted_at IS NULL");
}

// Asked on every "recent" count: from the names the connection keeps per schema version.
bool holdingCreatedIndexesExist(sqlite::Connection& db) {
    return db.schemaObjectExists("index", kHoldingCreatedIndex) && db.schemaObjectExists("index", kHoldingUndatedIndex);
}

}  // namespace shelvora::collection
