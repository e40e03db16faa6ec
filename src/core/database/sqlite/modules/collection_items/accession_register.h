#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/accession_register_count.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class Clock;
class CollectionSchema;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::collection {

struct AccessionRegisterRequest {
    std::string tenantId;
    int limit = 100;  // clamped to 1..100
    int offset = 0;   // negative counts as 0
    std::optional<std::string> search;
    std::optional<std::string> searchField;
    std::optional<std::string> libraryId;
    std::optional<std::string> materialType;
    std::optional<std::string> category;
    std::optional<std::string> status;
    std::optional<std::string> shelfLocation;
    std::string shelfLocationMatch = "contains";
    std::optional<std::string> source;
    std::optional<std::string> vendor;
    std::optional<std::string> accessionPrefix;
    std::optional<std::string> smartList;
    std::optional<std::string> searchMatch;
    std::optional<std::string> sortKey;
    bool sortAsc = true;
    bool includeBlank = false;
};

// The accession register: the live copies of an organization, one row per copy, filtered,
// searched, ordered and paged.
class AccessionRegister {
public:
    AccessionRegister(SqliteDatabase& database, CollectionSchema& schema, std::shared_ptr<const Clock> clock = {});

    // {"items", "shelf_location_match", "total", "matched", "limit", "offset"}; a blank organization
    // gives {"items": [], "total": 0, "matched": 0}. Throws StateError for a library the actor may
    // not use, std::invalid_argument for a shelf match other than "contains" or "exact", and the
    // category filter's errors.
    Json getAccessionRegisterRows(const AccessionRegisterRequest& request);

    // The select list and joins of one register row, for reads of single copies.
    static const std::string& rowColumns();

private:
    SqliteDatabase& _database;
    CollectionSchema& _schema;
    std::shared_ptr<const Clock> _clock;
    AccessionRegisterCount _count;
};

// One joined copy row to a register row.
Json serializeAccessionRegisterRow(const sqlite::Row& row);
// The first non-empty text among the keys, searched through the metadata maps in order (each map
// first by its own keys, then its nested maps depth first); none when nothing is found.
std::optional<std::string> accessionMetadataValue(const std::vector<Json>& maps, const std::vector<std::string>& keys);
// "item_issued" -> "Item Issued".
std::string headline(const std::string& text);

}  // namespace shelvora::collection
