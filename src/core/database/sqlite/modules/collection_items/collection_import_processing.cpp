#include "core/database/sqlite/modules/collection_items/collection_import_processing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include "core/database/sqlite/modules/collection_items/accession_settings.h"
#include "core/database/sqlite/modules/collection_items/bulk_import_accession_read_ahead.h"
#include "core/database/sqlite/modules/collection_items/bulk_import_rows.h"
#include "core/database/sqlite/modules/collection_items/bulk_import_run.h"
#include "core/database/sqlite/modules/collection_items/bulk_refresh.h"
#include "core/database/sqlite/modules/collection_items/catalog_search_text.h"
#include "core/database/sqlite/modules/collection_items/collection_import_job_records.h"
#include "core/database/sqlite/modules/collection_items/collection_import_preview.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/modules/collection_items/import_field_definitions.h"
#include "core/database/sqlite/modules/collection_items/import_hold_warm_up.h"
#include "core/database/sqlite/modules/collection_items/import_item_payloads.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/hold_paced_batch.h"
#include "core/database/sqlite/log_flusher.h"
#include "core/database/sqlite/text_index_merge_pause.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/memory_statement_journals.h"
#include "core/database/sqlite/unflushed_run.h"
#include "core/errors/errors.h"
#include "core/utils/iso_time.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/domain/collection/collection_import_payload_validation.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

using chunkSteadyClock = std::chrono::steady_clock;

long long chunkMillisecondsSince(chunkSteadyClock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(chunkSteadyClock::now() - start).count();
}

std::string chunkRateText(std::size_t rows, long long elapsedMs) {
    const double rate = elapsedMs == 0 ? static_cast<double>(rows)
                                       : static_cast<double>(rows) * 1000.0 / static_cast<double>(elapsedMs);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", rate);
    return buffer;
}

bool chunkIsResultStatus(const std::string& status) {
    return std::any_of(std::begin(kImportResultStatuses), std::end(kImportResultStatuses),
                       [&](const char* known) { return status == known; });
}

// A value for a failed-row log line: white space collapsed, "-" when empty, at most 80 characters.
std::string chunkLogValue(const Json& value) {
    std::string collapsed;
    for (const char c : scalarText(value)) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        if (space) {
            if (!collapsed.empty() && collapsed.back() != ' ') collapsed += ' ';
        } else {
            collapsed += c;
        }
    }
    collapsed = trim(collapsed);
    if (collapsed.empty()) return "-";
    return collapsed.size() > 80 ? collapsed.substr(0, 77) + "..." : collapsed;
}

const Json& chunkBasicGroup(const Json& payload) { return member(member(payload, "dataFields"), "basic"); }

// The failure text without the engine's statement and parameters.
std::string chunkWithoutStatement(std::string text) {
    std::size_t cut = text.size();
    for (const char* marker : {"Causing statement:", " parameters:", " sql ", " args "}) {
        cut = std::min(cut, text.find(marker));
    }
    return text.substr(0, cut);
}

void chunkLogFailedRow(long long position, const Json& payload, const std::string& failure) {
    if (position > 10 && position % 500 != 0) return;
    const long long rowNumber = importSheetRowNumber(payload, position);
    const Json& basic = chunkBasicGroup(payload);
    Json isbn = member(basic, "isbn");
    if (scalarText(isbn).empty()) isbn = member(basic, "isbn13");
    if (scalarText(isbn).empty()) isbn = member(basic, "isbn10");
    SupportLogger::log("CollectionImport: row " + std::to_string(rowNumber) + " failed | title=" +
                       chunkLogValue(member(basic, "title")) + " isbn=" + chunkLogValue(isbn) + " | " + failure);
}

std::string chunkFailureSample(long long position, const Json& result, const Json& payload) {
    std::vector<std::string> parts = {"row=" + std::to_string(importSheetRowNumber(payload, position))};
    const std::string message = trim(memberText(result, "message"));
    parts.push_back("message=" + (message.empty() ? std::string("Failed") : message));
    const Json& basic = chunkBasicGroup(payload);
    const Json& copies = member(payload, "copyRows");
    const Json firstCopy = copies.is_array() && !copies.empty() ? copies[0] : Json();
    for (const auto& [name, value] :
         {std::pair{"diagnostic", member(result, "diagnostic")}, std::pair{"catalogKey", member(result, "catalogKey")},
          std::pair{"title", member(basic, "title")}, std::pair{"isbn13", member(basic, "isbn13")},
          std::pair{"isbn10", member(basic, "isbn10")}, std::pair{"accession", member(firstCopy, "accessionNumber")}}) {
        const std::string text = trim(scalarText(value));
        if (!text.empty()) parts.push_back(std::string(name) + "=" + text);
    }
    return join(parts, " | ");
}

// The next `take` rows a call holds: those it claimed with `token` that have no result yet.
std::vector<sqlite::Row> chunkHeldRows(sqlite::Connection& db, const std::string& jobId, const std::string& token,
                                       std::size_t take) {
    return db.query(std::string("SELECT id, row_number, ") + kImportItemPayloadColumn +
                        ", attempts FROM collection_import_job_items WHERE collection_import_job_id = ? "
                        "AND processing_token = ? AND status = 'processing' ORDER BY row_number LIMIT ?",
                    {jobId, token, static_cast<long long>(take)});
}

long long chunkRowNumberOf(const sqlite::Row& row) {
    const Json& value = member(row, "row_number");
    return value.is_number_integer() ? value.get<long long>() : 0;
}

}  // namespace

struct CollectionImportProcessing::Chunk {
    std::string tenantId;
    std::string jobId;
    std::string token;
    std::string accessionMode;
    Json definitions;
    std::optional<std::string> actorId;
    std::map<std::string, long long> counters;
    Json timing = Json::object();
    std::size_t claimed = 0;
    // Whether counters holds results not yet added to the job's counts.
    bool uncounted = false;
    std::size_t fast = 0;
    std::size_t fallback = 0;
    std::vector<std::string> samples;  // of the hold running
    std::size_t sampled = 0;           // logged by the holds before
    chunkSteadyClock::time_point claimEnded;
    // The job's start, from which the numbering series it draws from were written.
    std::string numberedSince;
    AccessionsReadAhead accessionsAhead;
};

CollectionImportProcessing::CollectionImportProcessing(SqliteDatabase& database, CollectionSchema& schema,
                                                       ItemCreation& creation)
    : _database(database), _schema(schema), _creation(creation) {}

CollectionImportProcessing::~CollectionImportProcessing() {
    // While the store and the pacing still stand: the paused merges' settings go back.
    _merges.clear();
    if (_journals) _journals->leaveAsIs();
}

// Which thread holds the pacing for the length of a processing call.
struct CollectionImportProcessing::PacingOwnerMark {
    explicit PacingOwnerMark(std::atomic<std::thread::id>& owner) : _owner(owner) {
        _owner.store(std::this_thread::get_id());
    }
    ~PacingOwnerMark() { _owner.store(std::thread::id()); }
    PacingOwnerMark(const PacingOwnerMark&) = delete;
    PacingOwnerMark& operator=(const PacingOwnerMark&) = delete;
    std::atomic<std::thread::id>& _owner;
};

sqlite::UnflushedRun& CollectionImportProcessing::pacing() {
    if (!_pacing) {
        _journals = std::make_unique<sqlite::MemoryStatementJournals>(
            [this](const std::function<void(sqlite::Connection&)>& work) { _database.withConnection(work); });
        _pacing = std::make_unique<sqlite::UnflushedRun>(_database, kPacedLogCheckpoints,
                                                         sqlite::UnflushedRun::Commits::flushed);
        // A hold after a start anew aside reads its pages again, for longer than the hold target
        // on a branch of a million copies; a start anew of the store's own costs a flush of the
        // log's header, a few milliseconds on a quiet disk.
        _pacing->startLogInStoreWhileQuick();
    }
    return *_pacing;
}

// Waits for the copy that runs (its errors are left to the store's own checkpoints) and closes
// its connection.
void CollectionImportProcessing::endPacing() {
    // Settings put back without merging (a failed call, a job ended elsewhere).
    _merges.clear();
    _pacing.reset();
    _pace.reset();
    _warmUpReads.reset();
    _warmedUp = false;
    _flusher.reset();
    _reader.reset();
    _readerFailed = false;
    _journals.reset();
    _pacingJobId.clear();
}

void CollectionImportProcessing::readAhead(const std::function<void(sqlite::Connection&)>& read) {
    if (!_reader && !_readerFailed) {
        try {
            const auto file = _database.databasePath();
            if (file) _reader = std::make_unique<sqlite::Connection>(_database.openPortableDatabase(*file, true, true));
        } catch (const std::exception&) {
            _reader.reset();
        }
        _readerFailed = !_reader;
    }
    if (!_reader) return;
    try {
        read(*_reader);
    } catch (const std::exception&) {
        // Only a warm-up: the transaction reads the rows itself.
    }
}

std::function<void(const std::function<void(sqlite::Connection&)>&)> CollectionImportProcessing::mergeReadAhead() {
    return [this](const std::function<void(sqlite::Connection&)>& read) { readAhead(read); };
}

void CollectionImportProcessing::jobEnded(const std::string& jobId) {
    // A cancel made from within the running call (its own thread) is left to that call.
    if (_pacingOwner.load() == std::this_thread::get_id()) return;
    std::unique_lock pacingHeld(_pacingLock, std::try_to_lock);
    if (pacingHeld.owns_lock() && _pacing && _pacingJobId == jobId) endPacing();
}

std::string CollectionImportProcessing::now() const {
    return importJobTime(_database.clock());
}

Json CollectionImportProcessing::processCollectionImportJob(const std::string& tenantId, const std::string& jobId,
                                                            int limit) {
    const auto started = chunkSteadyClock::now();
    const std::lock_guard pacingHeld(_pacingLock);
    const PacingOwnerMark owner(_pacingOwner);
    const std::string tenant = trim(tenantId);
    if (tenant.empty()) throw refusalError(RefusalCode::organization_required);
    _database.requireCurrentActorPermission(kImportPermission);
    _schema.ensureTables();
    const sqlite::Row job = _database.withConnection([&](sqlite::Connection& db) { return requireImportJob(db, tenant, jobId); });
    const std::string id = scalarText(job["id"]);
    // Pacing kept for a job nobody goes on with ends when another job is processed.
    if (_pacingJobId != id) endPacing();
    auto earlyAnswer = [](const sqlite::Row& row) {
        Json answer = collectionImportJobAnswer(row);
        answer["processed"] = 0;
        answer["hasMore"] = false;
        return answer;
    };
    if (memberText(job, "phase") == "validation_failed") throw refusalError(RefusalCode::marc_file_unparsable);
    const std::string status = memberText(job, "status");
    if (status == "completed" || status == "cancelled") {
        endPacing();
        return earlyAnswer(job);
    }
    if (!trim(memberText(job, "cancel_requested_at")).empty()) {
        sqlite::Row closed;
        _database.executeTransaction([&](sqlite::Connection& db) {
            closed = finalizeCollectionImportJob(db, tenant, id, "cancelled", "cancelled", now());
        });
        endPacing();
        return earlyAnswer(closed);
    }
    if (limit > kMaxLimit) throw refusalError(RefusalCode::collection_import_processing_limit);
    const int take = std::clamp(limit, 1, kMaxLimit);

    Chunk chunk;
    chunk.tenantId = tenant;
    chunk.jobId = id;
    chunk.token = newId();
    chunk.actorId = _database.currentActorId();
    {
        // To the second: the series' times are written without fractions.
        const std::string started = trim(memberText(job, "started_at"));
        chunk.numberedSince = (started.empty() ? now() : started).substr(0, 19);
    }
    for (const char* name : kImportResultStatuses) chunk.counters[name] = 0;
    bool dryRun = false;
    std::size_t claimedTotal = 0;
    _pacingJobId = id;
    // Mark the job running and release stale claims, then claim the call's rows a group at a time,
    // each group in a transaction of its own: one transaction for the whole claim held the store
    // for as long as all its rows took (about a second for 2,000 rows with their pages cold). None
    // waits for the disk: a claim lost with the machine leaves its rows pending, and the call's
    // closing commit makes them durable with its results.
    const auto claimGroup = [&](sqlite::Connection& db, bool first, std::size_t size) {
        const std::string at = now();
        if (first) {
            db.execute("UPDATE collection_import_jobs SET status = 'processing', phase = 'processing', started_at = "
                       "COALESCE(NULLIF(started_at, ''), ?), updated_by = ?, updated_at = ? WHERE id = ?",
                       {at, chunk.actorId, at, id});
            const std::string cutoff = importJobTime(_database.clock(), kStaleClaimSeconds);
            db.execute("UPDATE collection_import_job_items SET status = 'pending', processing_token = NULL, "
                       "updated_at = ? WHERE collection_import_job_id = ? AND status = 'processing' AND (updated_at "
                       "IS NULL OR updated_at < ?)",
                       {at, id, cutoff});
            dryRun = collectionImportJobIsDryRun(requireImportJob(db, tenant, id));
        }
        std::string placeholders;
        sqlite::Params params{chunk.token, at, id};
        for (const auto& row : db.query("SELECT id FROM collection_import_job_items WHERE collection_import_job_id = ? "
                                        "AND status = 'pending' ORDER BY row_number LIMIT ?",
                                        {id, static_cast<long long>(size)})) {
            const std::string itemId = trim(scalarText(member(row, "id")));
            if (itemId.empty()) continue;
            placeholders += placeholders.empty() ? "?" : ", ?";
            params.emplace_back(itemId);
        }
        if (placeholders.empty()) return std::size_t{0};
        // The ids are found by the primary key; the unary plus keeps the planner from walking the
        // job's pending rows through the status index instead (a scan of the whole job).
        db.execute("UPDATE collection_import_job_items SET status = 'processing', processing_token = ?, "
                   "updated_at = ? WHERE +collection_import_job_id = ? AND +status = 'pending' AND id IN (" +
                       placeholders + ")",
                   params);
        return static_cast<std::size_t>(db.changes());
    };
    const auto wanted = static_cast<std::size_t>(take);
    bool first = true;
    do {
        const std::size_t size = std::min(kClaimGroupSize, wanted - claimedTotal);
        std::size_t claimed = 0;
        // The group's rows, read first without the lock as the holds' rows are (runChunkInHolds):
        // the rows and the index entries the claim reads and changes.
        readAhead([&](sqlite::Connection& ahead) {
            ahead.query("SELECT id, processing_token, updated_at FROM collection_import_job_items WHERE "
                        "collection_import_job_id = ? AND status = 'pending' ORDER BY row_number LIMIT ?",
                        {id, static_cast<long long>(size)});
        });
        pacing().transaction([&](sqlite::Connection& db) { claimed = claimGroup(db, first, size); },
                             sqlite::UnflushedRun::Commits::unflushed);
        first = false;
        claimedTotal += claimed;
        if (claimed < size) break;
    } while (claimedTotal < wanted);
    chunk.claimEnded = chunkSteadyClock::now();

    try {
        _database.withConnection([&](sqlite::Connection& db) {
            chunk.definitions = collectionImportFieldDefinitions(db, tenant);
            chunk.accessionMode = tenantAccessionMode(db, tenant);
        });
        if (dryRun) {
            _database.withConnection([&](sqlite::Connection& db) { runChunk(db, true, chunk, claimedTotal); });
        } else {
            runChunkInHolds(chunk, claimedTotal);
            // The job's last rows: its merges are made before the closing commit makes them durable.
            const bool rowsLeft = _database.withConnection([&](sqlite::Connection& db) {
                return db.queryOne("SELECT 1 FROM collection_import_job_items WHERE collection_import_job_id = ? "
                                   "AND status IN ('pending', 'processing') LIMIT 1",
                                   {id})
                    .has_value();
            });
            if (!rowsLeft) finishMerges();
        }
    } catch (const std::exception& error) {
        endPacing();
        try {
            _database.executeTransaction([&](sqlite::Connection& db) {
                db.execute("UPDATE collection_import_job_items SET status = 'pending', processing_token = NULL, "
                           "updated_at = ? WHERE collection_import_job_id = ? AND status = 'processing' AND "
                           "processing_token = ?",
                           {now(), id, chunk.token});
            });
        } catch (const std::exception& releaseError) {
            SupportLogger::error("CollectionImport", "processChunk", chunkWithoutStatement(releaseError.what()));
        }
        SupportLogger::error("CollectionImport", "processChunk", chunkWithoutStatement(importFailureText(error)));
        throw;
    }

    // Counts and closing read the job anew: a cancel that arrived while the chunk ran closes it
    // as cancelled (its recount already holds this chunk's results).
    sqlite::Row closed;
    bool hasMore = false;
    // No hold of the call waited for the disk, and this transaction often writes nothing, whose
    // commit then flushes nothing either: the log is flushed after it, before the call answers, so
    // every row it reports stands on the disk. The flush is made once the store's lock is let go,
    // from a connection of its own: under a busy disk a flush alone kept the other screens waiting
    // for a hundred milliseconds and more. A crash before it may lose the call's rows, which are
    // then pending again. With no flusher at hand, or when its flush fails, a flushed commit that
    // writes the job's time makes the log durable instead (a commit that writes flushes the log
    // with everything before it).
    if (!_flusher) _flusher = std::make_unique<sqlite::LogFlusher>(_database);
    const auto flushedByCommit = [&] {
        pacing().transaction(
            [&](sqlite::Connection& db) {
                db.execute("UPDATE collection_import_jobs SET updated_at = ? WHERE id = ?", {now(), id});
            },
            sqlite::UnflushedRun::Commits::flushed);
    };
    const bool flushAside = _flusher->usable();
    pacing().transaction([&](sqlite::Connection& db) {
        const std::string at = now();
        const sqlite::Row current = requireImportJob(db, tenant, id);
        if (memberText(current, "status") == "cancelled" || !trim(memberText(current, "cancel_requested_at")).empty()) {
            closed = finalizeCollectionImportJob(db, tenant, id, "cancelled", "cancelled", at);
            return;
        }
        closed = chunk.uncounted ? incrementCollectionImportJobCounts(db, current, chunk.counters, at) : current;
        hasMore = db.queryOne("SELECT 1 FROM collection_import_job_items WHERE collection_import_job_id = ? AND "
                              "status IN ('pending', 'processing') LIMIT 1",
                              {id})
                      .has_value();
        if (!hasMore) closed = completeCollectionImportJob(db, closed, at);
    }, sqlite::UnflushedRun::Commits::unflushed);
    if (!flushAside || !_flusher->flush()) flushedByCommit();
    if (!hasMore) {
        endPacing();
        // A finished import may have grown the library many times over.
        _database.refreshPlannerStatisticsInShortHolds();
    }

    Json answer = collectionImportJobAnswer(closed);
    const long long elapsed = chunkMillisecondsSince(started);
    answer["processed"] = chunk.claimed;
    answer["elapsedMs"] = elapsed;
    answer["rowsPerSecond"] = elapsed == 0 ? static_cast<double>(chunk.claimed)
                                           : static_cast<double>(chunk.claimed) * 1000.0 / static_cast<double>(elapsed);
    answer["hasMore"] = hasMore;
    return answer;
}

void CollectionImportProcessing::runChunkInHolds(Chunk& chunk, std::size_t claimedTotal) {
    // Never fewer rows than the bulk path takes: row by row, a hold's rows cost several times more.
    // Each call begins at the same size; the cost per row measured is kept from call to call of
    // the job, for a call's first hold when it starts with the store's cache let go (below).
    if (!_pace || _pace->aim() != _holdTarget) {
        _pace.emplace(static_cast<std::size_t>(kMaxLimit), kFirstHoldRows, _holdTarget, kBulkImportMinimumRows,
                      sqlite::HoldPacedBatch::Pace::smoothed);
    }
    auto& pace = *_pace;
    pace.beginAgain(kFirstHoldRows);
    pauseMerges();
    std::size_t left = claimedTotal;
    while (left > 0) {
        // The copies' waits and the log's start anew come first, so that this hold knows whether
        // the store's connection lets go of its pages at its start (the claim's transaction may
        // have started the log anew as well). It then reads them all again under the store's
        // lock, hundreds on a branch of a million copies, for tens of milliseconds: such a hold
        // takes the rows that fit in half the target, and when that shortened it, its time sizes
        // no other hold.
        pacing().prepareNextTransaction();
        const bool cold = pacing().takeLogStartedAside();
        std::size_t take = std::min(cold ? pace.sizeWithin(_holdTarget / 2) : pace.size(), left);
        // A tail too short for the bulk path goes with the rows before it.
        if (left - take < kBulkImportMinimumRows) take = left;
        const std::size_t before = chunk.claimed;
        // The hold's rows and their payloads were written at the upload, long before, and a busy
        // machine may have let them go from its cache: on a busy disk the hold's first read of a
        // few of their pages kept the store for half a second. Read first without the lock, the
        // hold finds them in the system's cache; a failed read only leaves the hold to read them.
        readAhead([&](sqlite::Connection& ahead) { chunkHeldRows(ahead, chunk.jobId, chunk.token, take); });
        // So are the accession indexes' leaves its new copies' numbers go into.
        readAhead([&](sqlite::Connection& ahead) {
            readAheadNextAccessions(ahead, chunk.tenantId, chunk.numberedSince, take, chunk.accessionsAhead);
        });
        if (cold || !_warmedUp) warmUpHold(chunk, take);
        const auto held = pacing().transaction(
            [&](sqlite::Connection& db) {
                const SessionActorScope actor(db, chunk.actorId);
                runChunk(db, false, chunk, take);
                // The hold's rows are counted with it: a later hold that fails leaves them standing.
                if (chunk.claimed == before) return;
                incrementCollectionImportJobCounts(db, requireImportJob(db, chunk.tenantId, chunk.jobId),
                                                   chunk.counters, now());
            },
            sqlite::UnflushedRun::Commits::unflushed);
        const std::size_t done = chunk.claimed - before;
        for (auto& [status, count] : chunk.counters) count = 0;
        // Fewer rows than asked: a cancel took the rest back.
        if (done < take) break;
        left -= done;
        // A start anew at this hold's own start (a copy that ended since the check above) was
        // paid by this hold.
        pacing().takeLogStartedAside();
        if (take == pace.size()) pace.held(held);
        for (auto& merge : _merges) merge->step(mergeReadAhead());
    }
    chunk.uncounted = false;
}

void CollectionImportProcessing::warmUpHold(const Chunk& chunk, std::size_t take) {
    _warmedUp = true;
    // A group of reads at a time: each group a short hold, none near the hold target.
    constexpr std::size_t kReadsAHold = 16;
    _database.withConnection([&](sqlite::Connection& db) {
        if (!_warmUpReads) _warmUpReads = importHoldWarmUpReads(db);
        chunkHeldRows(db, chunk.jobId, chunk.token, take);
    });
    const auto& reads = *_warmUpReads;
    for (std::size_t from = 0; from < reads.size(); from += kReadsAHold) {
        const std::vector<std::string> group(reads.begin() + static_cast<std::ptrdiff_t>(from),
                                             reads.begin() + static_cast<std::ptrdiff_t>(std::min(reads.size(), from + kReadsAHold)));
        _database.withConnection([&](sqlite::Connection& db) { runImportHoldWarmUpReads(db, group); });
    }
}

void CollectionImportProcessing::pauseMerges() {
    if (!_merges.empty()) return;
    // No hold's commit merges a whole level of segments (seconds at library size). The settings
    // go back through the pacing's transactions, or the store's once the pacing has ended.
    const auto inTransaction = [this](const std::function<void(sqlite::Connection&)>& work) {
        if (_pacing) {
            _pacing->transaction(work, sqlite::UnflushedRun::Commits::unflushed);
        } else {
            _database.executeTransaction(work);
        }
    };
    for (const char* table : kImportMergePausedTextIndexes) {
        _merges.push_back(std::make_unique<sqlite::TextIndexMergePause>(inTransaction, table));
    }
}

void CollectionImportProcessing::finishMerges() {
    for (auto& merge : _merges) merge->finish(mergeReadAhead());
    _merges.clear();
}

void CollectionImportProcessing::runChunk(sqlite::Connection& db, bool dryRun, Chunk& chunk, std::size_t take) {
    // The next rows this call still holds: a cancel between the claim and now took its rows back,
    // and an earlier hold of the call gave its rows their results.
    const auto claimed = chunkHeldRows(db, chunk.jobId, chunk.token, take);
    chunk.claimed += claimed.size();
    chunk.uncounted = true;
    chunk.timing["claim"] = chunkMillisecondsSince(chunk.claimEnded);
    const auto chunkStarted = chunkSteadyClock::now();

    std::vector<Json> deferred;
    std::map<std::string, Json> fastResults;
    // Every record and holding the chunk writes gets its search text once, at the end, instead of
    // at each record, contributor, holding, copy identifier and summary row written for it.
    std::optional<CatalogSearchTextDeferral> recordText;
    std::optional<HoldingSearchTextDeferral> searchText;
    if (!dryRun) {
        recordText.emplace(db);
        searchText.emplace(db);
    }
    if (!dryRun) {
        fastResults = processCollectionImportJobRowsFast(db, chunk.tenantId, claimed, chunk.accessionMode, deferred,
                                                         chunk.actorId, chunk.definitions, chunk.timing);
    }
    const bool sampling = SupportLogger::isEnabled();
    struct ResultWrite {
        std::string id;
        std::string status;
        std::string resultJson;
        std::optional<std::string> error;
        long long attempts = 0;
    };
    std::vector<ResultWrite> writes;
    writes.reserve(claimed.size());
    std::size_t savepoints = 0;
    for (const auto& row : claimed) {
        const std::string itemId = scalarText(row["id"]);
        const long long rowNumber = chunkRowNumberOf(row);
        // A row the bulk path answered needs its payload only for a failure sample.
        const auto fast = fastResults.find(itemId);
        const Json payload =
            fast == fastResults.end() || sampling ? mapFromJson(member(row, "payload_json")) : Json::object();
        Json result;
        if (fast != fastResults.end()) {
            result = std::move(fast->second);
            ++chunk.fast;
        } else if (dryRun) {
            ++chunk.fallback;
            result = processCollectionImportJobRow(chunk.tenantId, rowNumber, payload, chunk.accessionMode, nullptr,
                                                   true, db, false, std::nullopt, chunk.definitions);
        } else {
            ++chunk.fallback;
            const std::string savepoint = "collection_import_row_" + std::to_string(savepoints++);
            const std::size_t mark = deferred.size();
            db.execute("SAVEPOINT " + savepoint);
            try {
                result = processCollectionImportJobRow(chunk.tenantId, rowNumber, payload, chunk.accessionMode,
                                                       &deferred, false, db, true, chunk.actorId, chunk.definitions);
            } catch (...) {
                deferred.resize(mark);
                db.execute("ROLLBACK TO " + savepoint);
                db.execute("RELEASE " + savepoint);
                throw;
            }
            if (memberText(result, "status") == "failed") {
                deferred.resize(mark);
                db.execute("ROLLBACK TO " + savepoint);
            }
            db.execute("RELEASE " + savepoint);
        }

        std::string status = result.is_object() ? memberText(result, "status") : std::string();
        if (!chunkIsResultStatus(status)) status = "failed";
        if (!result.is_object()) result = Json::object();
        ++chunk.counters[status];
        result["status"] = status;
        if (status == "failed" && sampling && chunk.sampled + chunk.samples.size() < kMaxFailureSamples) {
            chunk.samples.push_back(chunkFailureSample(rowNumber, result, payload));
        }
        std::optional<std::string> error;
        if (status == "failed") {
            const std::string message = memberText(result, "message");
            error = message.empty() ? std::string("Failed") : message;
        }
        const Json& attempts = member(row, "attempts");
        writes.push_back({itemId, status, result.dump(), error,
                          (attempts.is_number_integer() ? attempts.get<long long>() : 0) + 1});
    }
    chunk.timing["resultLoop"] = chunkMillisecondsSince(chunkStarted);

    if (!writes.empty()) {
        const auto writeStarted = chunkSteadyClock::now();
        auto writeAll = [&](sqlite::Connection& executor) {
            const sqlite::StatementCacheScope statements(executor);
            for (const auto& write : writes) {
                const std::string at = now();
                executor.execute("UPDATE collection_import_job_items SET status = ?, processing_token = NULL, "
                                 "result_json = ?, error_message = ?, attempts = ?, processed_at = ?, updated_at = ? "
                                 "WHERE id = ?",
                                 {write.status, write.resultJson, write.error, write.attempts, at, at, write.id});
            }
        };
        if (dryRun) {
            _database.executeTransaction(writeAll);
        } else {
            writeAll(db);
        }
        chunk.timing["statusUpdate"] = chunkMillisecondsSince(writeStarted);
    }
    if (!deferred.empty()) {
        const auto refreshStarted = chunkSteadyClock::now();
        refreshDeferredImportDerivedData(db, deferred);
        chunk.timing["derivedRefresh"] = chunkMillisecondsSince(refreshStarted);
    }
    if (searchText) {
        const auto searchStarted = chunkSteadyClock::now();
        recordText->finish();
        searchText->finish();
        chunk.timing["searchText"] = chunkMillisecondsSince(searchStarted);
    }

    const long long elapsed = chunkMillisecondsSince(chunkStarted);
    if (!SupportLogger::isEnabled()) return;
    if (!claimed.empty()) {
        Json counts = Json::object();
        for (const char* name : kImportResultStatuses) counts[name] = chunk.counters[name];
        SupportLogger::log("Collection import chunk performance | job=" + chunk.jobId +
                           " | rows=" + std::to_string(claimed.size()) + " fast=" + std::to_string(chunk.fast) +
                           " fallback=" + std::to_string(chunk.fallback) + " elapsedMs=" + std::to_string(elapsed) +
                           " rowsPerSecond=" + chunkRateText(claimed.size(), elapsed) + " timingMs=" + chunk.timing.dump() +
                           " counts=" + counts.dump());
    }
    if (!chunk.samples.empty()) {
        SupportLogger::log("Collection import chunk failed rows | job=" + chunk.jobId +
                           " | failed=" + std::to_string(chunk.counters["failed"]) +
                           " | processed=" + std::to_string(claimed.size()) + " | samples=" + join(chunk.samples, " || "));
        chunk.sampled += chunk.samples.size();
        chunk.samples.clear();
    }
}

Json CollectionImportProcessing::processCollectionImportJobRow(const std::string& tenantId, long long rowNumber,
                                                               Json payload, const std::string& accessionMode,
                                                               std::vector<Json>* deferred, bool dryRun,
                                                               sqlite::Connection& db, bool inTransaction,
                                                               const std::optional<std::string>& actorId,
                                                               const Json& definitions) {
    const Json original = payload;
    auto failed = [&](const std::string& text) {
        chunkLogFailedRow(rowNumber, original, text);
        return Json{{"row", rowNumber}, {"status", "failed"}, {"duplicate", false}, {"message", text}};
    };
    try {
        validateCollectionImportPayload(payload, accessionMode, importDefinitionFor(definitions, payload));
        if (payloadHasImportErrors(payload)) {
            std::vector<std::string> errors;
            for (const auto& error : payload["importErrors"]) {
                errors.push_back(error.is_object() ? memberText(error, "code") : scalarText(error));
            }
            const Json& warnings = member(payload, "importWarnings");
            return Json{{"row", rowNumber},
                        {"status", "failed"},
                        {"message", join(errors, ", ")},
                        {"errors", payload["importErrors"]},
                        {"warnings", warnings.is_array() ? warnings : Json::array()}};
        }
        if (dryRun) {
            const Json preview = previewImportRows(db, tenantId, Json::array({original}), definitions, accessionMode);
            Json result = preview["results"].empty() ? Json::object() : preview["results"][0];
            result["row"] = rowNumber;
            return result;
        }
        payload["tenant_id"] = tenantId;
        payload["_appendImportedCopies"] = true;
        CreateCollectionItemOptions options;
        options.executor = inTransaction ? &db : nullptr;
        options.importActorId = actorId;
        options.deferredDerivedRefreshes = deferred;
        options.fillMissingAccessionsOnly = true;
        options.importDefinitions = definitions;
        const Json answer = _creation.createCollectionItemRow(payload, options);
        const bool duplicate = member(answer, "duplicate") == true;
        Json libraryCatalogIds = member(answer, "libraryCatalogIds");
        if (!libraryCatalogIds.is_array()) {
            const std::string first = memberText(answer, "id");
            libraryCatalogIds = first.empty() ? Json(nullptr) : Json::array({first});
        }
        return Json{{"row", rowNumber},
                    {"status", duplicate ? "duplicate" : "imported"},
                    {"duplicate", duplicate},
                    {"catalogId", member(answer, "catalogId")},
                    {"libraryCatalogIds", libraryCatalogIds},
                    {"message", duplicate ? "Catalogue already exists." : "Imported"}};
    } catch (const sqlite::SqliteError&) {
        throw;  // a database error fails the whole chunk
    } catch (const CollectionImportPayloadException& error) {
        Json result = failed(error.what());
        result["issues"] = error.issues();
        return result;
    } catch (const std::exception& error) {
        return failed(importFailureText(error));
    }
}

std::map<std::string, Json> CollectionImportProcessing::processCollectionImportJobRowsFast(
    sqlite::Connection& transaction, const std::string& tenantId, const std::vector<sqlite::Row>& claimed,
    const std::string& accessionMode, std::vector<Json>& deferred, const std::optional<std::string>& actorId,
    const Json& definitions, Json& timing) {
    return fastImportCollectionRows(_database, _creation.hooks(), transaction, tenantId, claimed, accessionMode,
                                    deferred, actorId, definitions, timing);
}

void refreshDeferredImportDerivedData(sqlite::Connection& executor, const std::vector<Json>& entries) {
    // The entries stay where they are: each carries its row's payload and copies, which only a
    // new library catalogue's refresh reads.
    std::vector<std::string> order;
    std::map<std::string, const Json*> latest;
    for (const auto& entry : entries) {
        std::string id = trim(memberText(entry, "libraryCatalogId"));
        if (id.empty()) continue;
        const auto [found, added] = latest.try_emplace(id, &entry);
        if (added) order.push_back(std::move(id));
        else found->second = &entry;
    }
    std::vector<Json> existing;
    for (const auto& id : order) {
        const Json& entry = *latest.at(id);
        if (member(entry, "newLibraryCatalog") == true) {
            refreshImportedLibraryCatalogDerivedData(executor, memberText(entry, "tenantId"),
                                                     memberText(entry, "libraryId"), id, memberText(entry, "catalogId"),
                                                     member(entry, "payload"), member(entry, "copyRows"));
        } else {
            // The bulk refresh reads the library catalogue id alone.
            existing.push_back(Json{{"libraryCatalogId", entry["libraryCatalogId"]}});
        }
    }
    refreshExistingImportDerivedDataBulk(executor, existing);
}

}  // namespace shelvora::collection
