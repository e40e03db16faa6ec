#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"

namespace shelvora {
class CollectionSchema;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::collection {

struct CopyPageRequest {
    std::string tenantId;
    std::string libraryCatalogId;
    int limit = 500;  // clamped to 1..500
    int offset = 0;   // negative counts as 0
    std::optional<std::string> search;
    std::optional<std::string> status;  // exact; blank or "all": every status
};

// One page of the live copies of one library catalogue, each a CollectionCopyRow with the rack
// keys of the shelf location it names. The copy's library must be one the actor may use.
class CopyPageQuery {
public:
    CopyPageQuery(SqliteDatabase& database, CollectionSchema& schema);

    // {"items", "total", "matched", "limit", "offset"}; an id that names no live item gives the
    // empty page with the limit and offset as asked.
    Json getCollectionItemCopyRows(const CopyPageRequest& request);

private:
    SqliteDatabase& _database;
    CollectionSchema& _schema;
};

}  // namespace shelvora::collection
