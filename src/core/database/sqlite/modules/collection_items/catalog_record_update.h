#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_item_read_hooks.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::collection {

// Saves the bibliographic side of an item (data fields, material type) into the organization's
// record and the library's catalogue, and audits the change.
class CatalogRecordUpdate {
public:
    explicit CatalogRecordUpdate(SqliteDatabase& database, CollectionItemReadHooks hooks = {});

    // Checks "collections.update" and the actor's access to the item's library; one transaction
    // with the audit entry; marks the store dirty after the commit. A virtual id is not
    // materialised (not found). Returns the item row, or an empty map when it cannot be read.
    Json updateCollectionItemCatalogRow(const std::string& tenantId, const std::string& libraryCatalogId,
                                        const Json& dataFields, const std::string& materialTypeKey,
                                        const std::optional<std::string>& materialTypeName);

private:
    SqliteDatabase& _database;
    CollectionItemReadHooks _hooks;
};

}  // namespace shelvora::collection
