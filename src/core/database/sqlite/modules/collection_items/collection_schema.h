#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

class SqliteDatabase;

// The catalogue store's own schema step: creates every missing catalogue, copy, circulation and
// import-job table, column and index, fills and repairs existing rows so that they meet the
// columns and unique keys, runs the catalogue backfills and repairs, and then the four catalogue
// migrations. A full run happens once per store object; callers arriving while one is under way
// share it (and its error); a failed run is repeated by the next call.
class CollectionSchema {
public:
    // The catalogue steps that live with their own parts of the store; each runs on the
    // executor of the full run (or of the read preparation). Empty hooks do nothing.
    struct Hooks {
        std::function<void(sqlite::Connection&)> moveLibraryCatalogAcquisitionDefaults;
        std::function<void(sqlite::Connection&)> runBackfillsIfNeeded;
        std::function<void(sqlite::Connection&)> repairOrphanedCatalogRows;
        // The stale copy repair; the schema step runs it until it has completed once.
        std::function<void(sqlite::Connection&)> repairStaleCopyRows;
    };
    // Runs work on another thread after the delay (the read variant's background full run).
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> work)>;

    explicit CollectionSchema(SqliteDatabase& database);
    ~CollectionSchema();
    CollectionSchema(const CollectionSchema&) = delete;
    CollectionSchema& operator=(const CollectionSchema&) = delete;

    void setHooks(Hooks hooks);
    void setScheduler(Scheduler scheduler);

    // The full step on the given executor (the open database or the caller's transaction).
    void ensureTables(sqlite::Connection& executor);
    // The lighter step of list reads.
    void ensureTablesForRead();

    // The seven read tables and four library_catalogs columns exist; any error counts as false.
    static bool readTablesExist(sqlite::Connection& executor);
    // Whether a list search must join copy_search_index.
    static bool needsSearchIndex(const std::optional<std::string>& search,
                                 const std::optional<std::string>& searchField);
};

}  // namespace shelvora
