#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"

namespace shelvora {
class CollectionSchema;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::collection {

class ItemCreation;

// Import jobs of the local store: a job is created (or resumed by its idempotency key), receives
// its rows in numbered chunks, is started, then processed chunk by chunk, each row through item
// creation. Every answer holds "job" (the job record) and "summary" (row counts by status).
// Refusals throw StateError with the sentences the import screens show.
class CollectionImportJobs {
public:
    static constexpr std::size_t kMaxRowsPerAppend = 1000;
    static constexpr int kMaxProcessLimit = 5000;

    CollectionImportJobs(SqliteDatabase& database, CollectionSchema& schema, ItemCreation& creation);

    // The unfinished job holding the idempotency key ({"job"}), else a new draft job.
    Json createCollectionImportJob(const std::string& tenantId, bool dryRun, std::optional<long long> expectedTotal,
                                   const std::string& idempotencyKey, const std::string& mode);
    // Stores the rows as pending under their numbers (startRow: the first one's, 1-based; absent:
    // after the highest stored). A row sent again with the same payload is skipped; a changed one,
    // or a first row beyond the next free number, refuses the whole chunk.
    Json appendCollectionImportJobRows(const std::string& tenantId, const std::string& jobId, const Json& rows,
                                       std::optional<long long> startRow);
    Json startCollectionImportJob(const std::string& tenantId, const std::string& jobId);
    // Claims up to `limit` pending rows in row order and imports each; the job completes when none
    // is left. Adds "processed", "hasMore", "elapsedMs", "rowsPerSecond".
    Json processCollectionImportJob(const std::string& tenantId, const std::string& jobId, int limit);
    Json getCollectionImportJob(const std::string& tenantId, const std::string& jobId);
    // Rows in row order (errorsOnly: failed rows or rows carrying import errors); limit 1..100.
    Json getCollectionImportJobItems(const std::string& tenantId, const std::string& jobId, bool errorsOnly, int limit,
                                     int offset);
    Json cancelCollectionImportJob(const std::string& tenantId, const std::string& jobId);

private:
    // One transaction on a job that is neither cancelled nor finished, answering the job map.
    Json changeJob(const std::string& tenantId, const std::string& jobId,
                   const std::function<void(sqlite::Connection&, const std::string& jobId)>& change);

    SqliteDatabase& _database;
    CollectionSchema& _schema;
    ItemCreation& _creation;
};

}  // namespace shelvora::collection
