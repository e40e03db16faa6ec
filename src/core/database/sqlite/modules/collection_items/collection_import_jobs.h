#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"

namespace shelvora {
class CollectionSchema;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::collection {

class CollectionImportProcessing;
class ItemCreation;

// Import jobs of the local store: a job is created (or resumed by its idempotency key), receives
// its rows in numbered chunks, is started, then processed chunk by chunk (CollectionImportProcessing),
// each row ending exactly once as imported, duplicate or failed with its reason. Most answers hold
// "job" (the job record) and "summary" (requested, processed, imported, duplicates, failed).
// Every operation needs "collections.import"; refusals throw StateError with the sentences (or, for
// the two append refusals the import dialog tells apart, the codes) the import screens read. The
// store's own writes do not mark the store dirty; the catalogue writes of processing do.
class CollectionImportJobs {
public:
    static constexpr std::size_t kMaxRowsPerAppend = 1000;
    static constexpr int kMaxItemsPageSize = 100;

    CollectionImportJobs(SqliteDatabase& database, CollectionSchema& schema, ItemCreation& creation);
    ~CollectionImportJobs();

    // The unfinished job holding the idempotency key ({"job"} alone), else a new draft job ({"job",
    // "summary"}); a finished job holding the key gives it up to the new one.
    Json createCollectionImportJob(const std::string& tenantId, bool dryRun, std::optional<long long> expectedTotal,
                                   const std::string& idempotencyKey, const std::string& mode);
    // Stores the rows as pending under their numbers (startRow: the first one's, 1-based; absent:
    // after the highest stored) and answers {"job", "summary", "appended", "inserted"}. A row sent
    // again with the same payload (compared as canonical JSON) is skipped; a changed one refuses
    // the whole chunk with "collection_import_upload_conflict", a start beyond the next free number
    // (or below 1) with "collection_import_upload_gap". Nothing is written when nothing is new.
    Json appendCollectionImportJobRows(const std::string& tenantId, const std::string& jobId, const Json& rows,
                                       std::optional<long long> startRow);
    Json startCollectionImportJob(const std::string& tenantId, const std::string& jobId);
    // See CollectionImportProcessing::processCollectionImportJob.
    Json processCollectionImportJob(const std::string& tenantId, const std::string& jobId, int limit);
    // See CollectionImportProcessing::setHoldTarget.
    void setProcessingHoldTarget(std::chrono::steady_clock::duration target);
    Json getCollectionImportJob(const std::string& tenantId, const std::string& jobId);
    // {"items", "total", "offset", "limit"}: row views in row order (errorsOnly: failed rows or rows
    // carrying import errors); limit 1..100. afterRowNumber: only rows numbered after it, so that
    // pages follow one another without counting the rows before them. Without withTotal the answer
    // has no "total" (a reader that goes on until a short page needs no count of the whole job).
    Json getCollectionImportJobItems(const std::string& tenantId, const std::string& jobId, bool errorsOnly, int limit,
                                     int offset, std::optional<long long> afterRowNumber = std::nullopt,
                                     bool withTotal = true);
    // One row's view with its "payload".
    Json getCollectionImportJobItem(const std::string& tenantId, const std::string& jobId, long long rowNumber);
    // Cancels the job and its pending rows in one transaction; rows with a result keep it.
    Json cancelCollectionImportJob(const std::string& tenantId, const std::string& jobId);
    // Closes MARC staging with its summary ({"total", "valid", "invalid", "warnings", "fatal"}): a
    // fatal one fails the job in phase "validation_failed", otherwise it is ready.
    Json finalizeMarcImportStaging(const std::string& tenantId, const std::string& jobId, const Json& staging);
    // What importing the rows would do, written nowhere (see collection_import_preview.h).
    Json previewCollectionItemImportRows(const std::string& tenantId, const Json& rows);

private:
    // The trimmed organization id after the permission check and the schema step.
    std::string prepare(const std::string& tenantId, bool forWrite);
    std::string now() const;

    SqliteDatabase& _database;
    CollectionSchema& _schema;
    std::unique_ptr<CollectionImportProcessing> _processing;
};

}  // namespace shelvora::collection
