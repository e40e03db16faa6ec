#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"

namespace shelvora {
class CollectionSchema;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::collection {

struct CategoryOptionsRequest {
    std::string tenantId;
    std::string materialType;  // required: blank or "all" is refused
    std::optional<std::string> libraryId;
    bool forReport = false;
    std::optional<std::string> search;  // not trimmed
    int limit = 100;                    // clamped to 1..100
    int offset = 0;
};

// The distinct categories recorded on the items of one material type, one page at a time, each
// as {"raw": text, "value": its JSON encoding}, in byte order.
class CategoryOptions {
public:
    CategoryOptions(SqliteDatabase& database, CollectionSchema& schema);

    // {"items", "total", "limit", "offset"}. Throws std::invalid_argument for a blank or "all"
    // material type and StateError for a library the actor may not use.
    Json getCollectionCategoryOptions(const CategoryOptionsRequest& request);

private:
    SqliteDatabase& _database;
    CollectionSchema& _schema;
};

}  // namespace shelvora::collection
