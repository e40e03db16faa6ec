#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_item_read_hooks.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::collection {

// What the item editor's copy table sends in one save.
struct CopyTableSaveRequest {
    std::string tenantId;
    // A library_catalogs id or a virtual library-catalogue id.
    std::string libraryCatalogId;
    Json accessionSettings = Json::object();
    Json barcodeSettings = Json::object();
    Json copyCount = 0;
    std::string copyDeletionConfirmationCode;
    std::string copyDeletionConfirmationInput;
    std::string copyDeletionReason;
    Json copyFields = Json::object();
    // The complete copy table (CollectionCopyRow maps), at most 1000 rows.
    Json copyRows = Json::array();
    // Stored copies the user staged for deletion.
    std::vector<std::string> deletedCopyIds;
    // CollectionItemPayload keys; its "dataFields" are stored.
    Json item = Json::object();
};

// Saves an item's whole copy table at once: matching rows rewrite stored copies, new rows become
// copies, and stored copies missing from the table are removed only when staged for deletion with
// a reason and the shown confirmation code.
class CopyTableSave {
public:
    explicit CopyTableSave(SqliteDatabase& database, CollectionItemReadHooks hooks = {});

    // Checks "collections.update" and the actor's access to the item's library; one transaction;
    // marks the store dirty after the commit. Returns the item row (under the real id when a
    // virtual id was materialised), or an empty map when it can no longer be read. Refusals throw
    // StateError with the sentences of the save; a uniqueness failure of the database on a copy
    // identifier becomes "A copy identifier is already used in this library. Please refresh and
    // try again.".
    Json updateCollectionItemCopiesRow(const CopyTableSaveRequest& request);

private:
    SqliteDatabase& _database;
    CollectionItemReadHooks _hooks;
};

// Soft-deletes the given live copies of one library catalogue (stored copies rows, every column)
// on the caller's transaction: refuses copies in circulation, writes one "copy_rows_cleared"
// batch, "deleted" events, closes identifiers and relations, and refreshes the item's derived
// rows (also when there was nothing to remove). An empty reason becomes "copy_rows_cleared".
void clearCopyRowsForLibraryCatalog(sqlite::Connection& executor, const std::string& tenantId,
                                    const std::string& libraryId, const std::string& libraryCatalogId,
                                    const std::vector<sqlite::Row>& copies,
                                    const std::string& reason = "copy_rows_cleared");

}  // namespace shelvora::collection
