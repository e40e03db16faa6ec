#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

class SqliteDatabase;

// The catalogue store's own schema step: creates every missing catalogue, copy, circulation and
// import-job table, column and index, fills and repairs existing rows so that they meet the
// columns and unique keys, runs the catalogue backfills and repairs, and then the four catalogue
// migrations. The whole-table repairs and backfills of a full run cost seconds on a large library,
// so a full run that commits records kRevision in sys_metadata, and a later session that finds
// it (with the read tables present and no migration applied since) takes the tables as ready
// after a few indexed probes. A full run happens at most once per store object; callers arriving
// while one is under way share it (and its error); a failed run is repeated by the next call.
class CollectionSchema {
public:
    // The catalogue steps that live with their own parts of the store; each runs on the
    // executor of the full run (or of the read preparation). A full run started on the bare
    // database runs as one transaction. Empty hooks do nothing.
    struct Hooks {
        std::function<void(sqlite::Connection&)> moveLibraryCatalogAcquisitionDefaults;
        std::function<void(sqlite::Connection&)> runBackfillsIfNeeded;
        std::function<void(sqlite::Connection&)> repairOrphanedCatalogRows;
        // The stale copy repair; the schema step runs it until it has completed once.
        std::function<void(sqlite::Connection&)> repairStaleCopyRows;
    };
    // Runs work on another thread after the delay (the read variant's background full run).
    // The default runs it on a thread owned by this object, cancelled and joined on destruction.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> work)>;

    // The revision of the catalogue steps. Change it whenever a catalogue table, column, index,
    // trigger, backfill or repair changes, so that every store runs the full step once more.
    static constexpr std::string_view kRevision = "2026_12_30_000100_department_by_organization";
    // Where a committed full run records the revision and the newest applied migration.
    static constexpr std::string_view kRevisionKey = "catalogue_schema_revision";

    // How long the read variant waits before its background full run.
    static constexpr std::chrono::milliseconds kBackgroundRunDelay{750};

    explicit CollectionSchema(SqliteDatabase& database);
    ~CollectionSchema();
    CollectionSchema(const CollectionSchema&) = delete;
    CollectionSchema& operator=(const CollectionSchema&) = delete;

    void setHooks(Hooks hooks);
    void setScheduler(Scheduler scheduler);

    // The full step on the given executor (the open database or the caller's transaction; the
    // caller holds the store's lock). On the bare database the run is one transaction, rolled
    // back whole when it fails. After the first successful run it costs two small queries.
    // A call made from inside a run in progress (a hook calling back into the store) returns at
    // once: it is part of that run. Raises the error of the first failing statement.
    void ensureTables(sqlite::Connection& executor);
    // The full step on the open database. While another thread's run is in progress it waits for
    // that run, without the store's lock, and raises its error.
    void ensureTables();
    // The lighter step of list reads: with the read tables present, only the category step and
    // the two repairs, and a full run scheduled in the background; otherwise a full run.
    void ensureTablesForRead();

    // The body of a full run: every table, column and index, the data fixes, the backfills and
    // the repairs (the four migrations follow in ensureTables). No transaction of its own.
    void ensureTablesUncached(sqlite::Connection& executor);

    // Whether a committed full run of this revision has already served the store's current
    // migrations (and the read tables exist): two indexed reads and the schema. Engine errors pass.
    static bool revisionCurrent(sqlite::Connection& executor);

    // The seven read tables and four library_catalogs columns exist; any error counts as false.
    static bool readTablesExist(sqlite::Connection& executor);
    // Whether a list search must join copy_search_index: a non-blank term searched in "all",
    // "identifier", "title" or a field that the list does not know (searched as "all").
    static bool needsSearchIndex(const std::optional<std::string>& search,
                                 const std::optional<std::string>& searchField);

    // State of the step, for callers that report it and for tests.
    bool tablesReady() const;
    bool readTablesReady() const;
    bool staleCopyRowsRepaired() const;
    // Stops the scheduled background run for good (the store's shutdown): one under way finishes.
    void stopBackgroundRuns();
    // Test seam: how many callers are waiting for another thread's run.
    int pendingWaiterCountForTesting() const;

private:
    class BackgroundTimer;

    void clearState();
    // The full run and the four migrations, as one transaction unless the caller has one open.
    void runFull(sqlite::Connection& executor);
    bool isStoreConnection(sqlite::Connection& executor);
    // Takes the tables as ready when an earlier session's full run is current; answers whether.
    bool adoptEarlierRun(sqlite::Connection& executor);
    void recordRevision(sqlite::Connection& executor);
    void repairStaleCopyRowsOnce(sqlite::Connection& executor, const Hooks& hooks);
    void runBackgroundFullRun();
    Hooks hooks() const;

    SqliteDatabase& _database;

    // Guards every field below; never held while a statement runs or while waiting.
    mutable std::mutex _mutex;
    Hooks _hooks;
    Scheduler _scheduler;
    bool _tablesReady = false;
    bool _readTablesReady = false;
    bool _staleCopyRowsRepaired = false;
    bool _staleRepairRunning = false;
    std::shared_future<void> _pending;
    std::thread::id _pendingThread;
    int _pendingWaiters = 0;

    // Last, so that its thread stops before the fields above go away.
    std::unique_ptr<BackgroundTimer> _timer;
};

}  // namespace shelvora
