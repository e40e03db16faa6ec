#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class CollectionSchema;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::collection {

// Soft-deletes up to 500 catalogue items (library_catalogs rows) of one organization together
// with their live copies, in one transaction.
class ItemBatchDeletion {
public:
    ItemBatchDeletion(SqliteDatabase& database, CollectionSchema& schema);

    // The public store operation: needs "collections.delete" and access to every library of the
    // found items. Answers {"deleted", "deleted_ids", "copies_deleted", "skipped", "skipped_ids"};
    // marks the store changed after the commit when anything was deleted.
    Json batchDeleteCollectionItemRows(const std::string& tenantId, const std::vector<std::string>& libraryCatalogIds);

    // Marks the organization's tenant_catalogs rows among the ids that no live library record
    // uses any more as detached. Runs on the caller's transaction.
    static void detachTenantCatalogsWithoutActiveLibraries(sqlite::Connection& executor, const std::string& tenantId,
                                                           const std::vector<std::string>& tenantCatalogIds);

private:
    SqliteDatabase& _database;
    CollectionSchema& _schema;
};

}  // namespace shelvora::collection
