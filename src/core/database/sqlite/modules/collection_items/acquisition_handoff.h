#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class CollectionSchema;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::collection {

class ItemCreation;

// Adds the copies received on an acquisition receipt line to the catalogue, as a new item or as
// further copies of an item staff chose. Runs entirely on the acquisition store's transaction.
class AcquisitionHandoff {
public:
    // creation: the module's item creation, used when no library catalogue was chosen.
    AcquisitionHandoff(SqliteDatabase& database, CollectionSchema& schema, ItemCreation& creation);

    // Refusals carry the texts "catalog_choice_required", "handoff_requires_new_copies",
    // "handoff_copy_count_mismatch" and "handoff_unavailable" (StateError); library access,
    // identifier and status failures pass through unchanged. Answers
    // {"library_catalog_id", "quantity"}. Calls neither markAsDirty nor a transaction of its own.
    Json acquisitionCatalogHandoff(sqlite::Connection& transaction, const std::string& tenantId,
                                   const std::string& libraryId, const std::optional<std::string>& libraryCatalogId,
                                   const Json& payload, long long quantity);

private:
    SqliteDatabase& _database;
    CollectionSchema& _schema;
    ItemCreation& _creation;
};

}  // namespace shelvora::collection
