#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class CollectionSchema;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::collection {

// One copy batch action as the collection repository sends it.
struct CopyBatchRequest {
    std::string tenantId;
    // "update", "delete", "restore", "transfer" or "label_print".
    std::string action;
    // Copies chosen by id or copy uuid.
    std::vector<std::string> copyIds;
    // Choice by criteria: "libraryCatalogIds", "libraryId", "materialType", "status", "search",
    // "limit". May be empty.
    Json criteria = Json::object();
    // Check and list only; nothing is written.
    bool preview = false;
    // Reason of a delete or transfer.
    std::string reason;
    // Per-copy CollectionCopyRow values for "update", filed by "copyId", "copyUuid" or "id".
    Json rows = Json::array();
    // Receiving library of "transfer".
    std::string targetLibraryId;
    // "delete" also requires copies without any circulation history.
    bool unusedOnly = false;
    // CollectionCopyRow values laid over every chosen copy by "update".
    Json updates = Json::object();
};

// Applies one action to many copies of an organization at once: update their fields, delete
// them, restore deleted ones, transfer them to another library, or list them for label printing;
// each action can first run as a preview that checks and lists without writing.
class CopyBatchActions {
public:
    CopyBatchActions(SqliteDatabase& database, CollectionSchema& schema);

    // The public store operation: checks the request, the actor's permission for the action
    // ("collections.delete" for delete, "collections.view" for label_print, else
    // "collections.update") and access to the libraries of the chosen copies and the transfer
    // target, runs in its own transaction and marks the store changed after the commit.
    // Answers {"affected", "batchId", "copies", "skippedCopyIds"} (plus "preview" for a preview
    // and for the empty result). An engine failure on a copy identifier becomes
    // "A copy identifier is already used in this library. Please refresh and try again.".
    Json batchCollectionCopyRows(const CopyBatchRequest& request);

    // The copies chosen by ids and criteria (both must hold): active ones, else deleted ones;
    // each a copies row (copyMutationSelectColumns) plus the item's catalog_id and
    // material_type_key, ordered by library catalogue, then creation time.
    static std::vector<Json> copyRowsForBatch(sqlite::Connection& executor, const std::string& tenantId,
                                              const std::vector<std::string>& ids, bool active, const Json& criteria);

    static constexpr std::size_t kMaxCopyIds = 1000;
    static constexpr std::size_t kMaxLibraryCatalogIds = 1000;
    static constexpr std::size_t kMaxRows = 1000;
    static constexpr long long kDefaultCriteriaLimit = 1000;
    static constexpr long long kMaxCriteriaLimit = 5000;

    // The criteria "limit" when it reads as a whole number (a number or integer text).
    static std::optional<long long> requestedCriteriaLimit(const Json& criteria);
    // The limit a choice by criteria uses: 1000 by default, kept within 1 to 5000.
    static long long criteriaLimit(const Json& criteria);

private:
    SqliteDatabase& _database;
    CollectionSchema& _schema;
};

}  // namespace shelvora::collection
