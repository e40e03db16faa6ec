#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Import jobs (collection_import_jobs, collection_import_processing): each processing call claims
// rows and runs them in a few short transactions (holds), each over the next rows. A hold of at
// least 25 qualifying rows first goes through the bulk path (bulk_import_run and the bulk_import_*
// files beside it): rows are read once (bulk_import_rows), numbered per library and series with one
// series read and write per group (bulk_import_accessions), checked and matched by set reads of 400
// values a query (libraries, identifiers, records by ISBN and by the stored, indexed
// catalogs.title_key, holdings, copies), and written through statement queues committed once per
// step (QueuedWrites). Where several rows answer one key, the greatest id wins. Rows the bulk path
// leaves (validation failures, MARC rows, refused copy statuses or page counts, automatic barcodes,
// inline covers) take the row-by-row path under a savepoint; both write the same records, holdings,
// copies, numbers and identifiers, and the derived rows are refreshed once per holding at the end
// of the hold. Every record write keeps catalogs.title_key (trimmed, lower-cased in every script).

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/database/sqlite/hold_paced_batch.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"

namespace shelvora {
class CollectionSchema;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::sqlite {
class LogFlusher;
class MemoryStatementJournals;
class TextIndexMergePause;
class UnflushedRun;
}

namespace shelvora::collection {

class ItemCreation;

// One processing call of an import job: claims up to `limit` pending rows with a token of its own
// and imports them in a few short holds of the store, each one transaction over the next rows (the
// bulk path for the rows it takes, a savepoint per row for the rest) that stores their results and
// adds them to the job's counts; then it closes the job when no row is left, or as "cancelled"
// when a cancel arrived meanwhile. Each hold takes as many rows as the last one's time says fit in
// the hold target. A hold that raises leaves no write of its own: its rows and those after it go
// back to "pending", the rows of the holds before it stand with their results, and the error
// reaches the caller, whose next call goes on from the first pending row. Every row is thus
// imported with its result or left pending, never half written.
class CollectionImportProcessing {
public:
    // Rows claimed longer ago than this without a result are taken again.
    static constexpr int kStaleClaimSeconds = 1800;
    static constexpr std::size_t kClaimGroupSize = 400;
    static constexpr int kMaxLimit = 5000;
    static constexpr std::size_t kMaxFailureSamples = 8;
    // The length of the store's log, in checkpoints, that the calls' commits let it reach before a
    // transaction waits for a whole copy and starts it anew. A chunk of 2,000 rows adds about eight
    // checkpoints' worth: the log holds a few chunks, so that most calls never wait for a copy.
    static constexpr int kPacedLogCheckpoints = 32;
    // How long one hold of a call aims to keep the store from the desk and the other screens, and
    // the rows of a call's first hold, taken before any hold's time is known (a few tens of
    // milliseconds on a branch of a million copies).
    static constexpr std::chrono::milliseconds kHoldTarget{50};
    static constexpr std::size_t kFirstHoldRows = 50;

    CollectionImportProcessing(SqliteDatabase& database, CollectionSchema& schema, ItemCreation& creation);
    ~CollectionImportProcessing();

    // {"job", "summary", "processed", "elapsedMs", "rowsPerSecond", "hasMore"}; a finished or
    // cancelled job answers {"job", "summary", "processed": 0, "hasMore": false}.
    Json processCollectionImportJob(const std::string& tenantId, const std::string& jobId, int limit);
    // The job ended outside a processing call (a cancel): its pacing and the connection of its
    // copies are closed now rather than at the next job or when the store closes. A call that is
    // running for the job closes them itself once it sees the job ended.
    void jobEnded(const std::string& jobId);
    // The hold target (kHoldTarget unless changed); a test counting a call's statements sets a
    // long one so that the holds' sizes follow from the rows alone.
    void setHoldTarget(std::chrono::steady_clock::duration target) { _holdTarget = target; }

    // The result of one row ({"row", "status", "message", ...}); a row problem never raises, a
    // database error does. executor: the chunk's transaction (none in a dry run).
    Json processCollectionImportJobRow(const std::string& tenantId, long long rowNumber, Json payload,
                                       const std::string& accessionMode, std::vector<Json>* deferred, bool dryRun,
                                       sqlite::Connection& db, bool inTransaction,
                                       const std::optional<std::string>& actorId, const Json& definitions);

    // The bulk path: item id -> row result for the rows it imported or refused; the rows without
    // a result go through the per-row path.
    std::map<std::string, Json> processCollectionImportJobRowsFast(sqlite::Connection& transaction,
                                                                   const std::string& tenantId,
                                                                   const std::vector<sqlite::Row>& claimed,
                                                                   const std::string& accessionMode,
                                                                   std::vector<Json>& deferred,
                                                                   const std::optional<std::string>& actorId,
                                                                   const Json& definitions, Json& timing);

private:
    struct Chunk;
    // The row work of the next `take` rows the call holds: results, counters and the deferred refresh.
    void runChunk(sqlite::Connection& db, bool dryRun, Chunk& chunk, std::size_t take);
    // The call's claimed rows in holds sized by the hold target.
    void runChunkInHolds(Chunk& chunk, std::size_t claimedTotal);
    std::string now() const;

    // The transactions of one call, each durable at its commit, whose commits leave the copy of
    // the store's log into the database file to a connection and a thread of their own, so that
    // the copy runs while the next chunk is imported instead of inside its commit. Kept from call
    // to call (one call at a time holds it) and dropped when a job ends or a call fails.
    // While the pacing lasts, the statement journals of its transactions stay in memory.
    sqlite::UnflushedRun& pacing();
    void endPacing();
    void pauseMerges();
    // Merges what the usual settings ask for, in bounded steps, and puts them back.
    void finishMerges();

    SqliteDatabase& _database;
    CollectionSchema& _schema;
    ItemCreation& _creation;
    std::mutex _pacingLock;
    std::unique_ptr<sqlite::MemoryStatementJournals> _journals;
    std::unique_ptr<sqlite::UnflushedRun> _pacing;
    // Flushes the log after a call's closing commit, once the store's lock is let go; kept with
    // the pacing.
    std::unique_ptr<sqlite::LogFlusher> _flusher;
    // Runs `read` on a read connection of the store's file, kept with the pacing: the job's rows a
    // claim or a hold is about to read are read on it first, without the store's lock, so that the
    // transaction finds them in the system's cache. Does nothing when the store has no file at
    // hand or the connection could not open; a failed read is ignored.
    void readAhead(const std::function<void(sqlite::Connection&)>& read);
    // readAhead as a merge step takes it, for the step's input (the segments' leaves it will take
    // in): on a busy disk a step's reads of old segments' leaves each kept the store waiting.
    std::function<void(const std::function<void(sqlite::Connection&)>&)> mergeReadAhead();
    std::unique_ptr<sqlite::Connection> _reader;
    bool _readerFailed = false;
    // The search indexes' merges, paused from the job's first call of holds to its last (or the
    // pacing's end): they merge in bounded steps between holds instead of in the holds' commits.
    // Declared after the pacing, whose transactions put their settings back.
    std::vector<std::unique_ptr<sqlite::TextIndexMergePause>> _merges;
    std::string _pacingJobId;  // the job whose calls the pacing serves
    struct PacingOwnerMark;
    std::atomic<std::thread::id> _pacingOwner;
    std::chrono::steady_clock::duration _holdTarget = kHoldTarget;
    // The holds' sizes, kept with the pacing.
    std::optional<sqlite::HoldPacedBatch> _pace;
    // Before a hold whose pages the store's connection does not hold (the first of the pacing, one
    // after the log started anew aside): the hold's rows and the paths of the written tables'
    // indexes to their last rows, read on the store's connection in short holds of their own.
    void warmUpHold(const Chunk& chunk, std::size_t take);
    std::optional<std::vector<std::string>> _warmUpReads;  // kept with the pacing
    bool _warmedUp = false;
};

// Groups the deferred refresh entries by library catalogue (a later entry replaces an earlier one
// in its place) and refreshes the new ones from their rows, the existing ones in bulk.
void refreshDeferredImportDerivedData(sqlite::Connection& executor, const std::vector<Json>& entries);

}  // namespace shelvora::collection
