#include "core/database/sqlite/modules/collection_items/catalog_isbn_lookup.h"

#include "core/database/sqlite/sqlite_index_statistics.h"

namespace shelvora::collection {

void ensureCatalogIsbnLookupIndexes(sqlite::Connection& db) {
    if (!db.tableExists("catalogs")) return;
    sqlite::createIndexWithStatistics(db, "idx_catalogs_isbn13_given", "catalogs (isbn_13) WHERE isbn_13 IS NOT NULL");
    sqlite::createIndexWithStatistics(db, "idx_catalogs_isbn10_given", "catalogs (isbn_10) WHERE isbn_10 IS NOT NULL");
}

}  // namespace shelvora::collection
