#include "core/database/sqlite/modules/collection_items/circulation_desk_indexes.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <string_view>

#include "core/database/sqlite/migrations/collection_catalogue_steps.h"
#include "core/database/sqlite/migrations/shelf_location_steps.h"
#include "core/database/sqlite/modules/collection_items/catalog_search_text.h"
#include "core/database/sqlite/modules/collection_items/catalog_isbn_lookup.h"
#include "core/database/sqlite/modules/collection_items/catalog_title_keys.h"
#include "core/database/sqlite/modules/collection_items/collection_count_tally.h"
#include "core/database/sqlite/modules/collection_items/collection_schema_internal.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/copy_register_count.h"
#include "core/database/sqlite/modules/collection_items/copy_register_status_index.h"
#include "core/database/sqlite/modules/collection_items/holding_created_indexes.h"
#include "core/database/sqlite/modules/collection_items/copy_report_tally.h"
#include "core/database/sqlite/modules/collection_items/copy_report_values.h"
#include "core/database/sqlite/modules/collection_items/holding_acquisition_values.h"
#include "core/database/sqlite/modules/collection_items/holding_isbn_override_index.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/modules/collection_items/holding_subjects.h"
#include "core/database/sqlite/modules/collection_items/lending_restriction_flag.h"
#include "core/database/sqlite/modules/collection_items/periodical_register_keys.h"
#include "core/database/sqlite/modules/collection_items/unlisted_holding_candidates.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

constexpr std::array<std::string_view, 7> kReadTables = {
    "catalogs", "tenant_catalogs", "library_catalogs", "libraries", "copies", "library_catalog_copy_summary",
    "copy_search_index"};
constexpr std::array<std::string_view, 4> kReadLibraryCatalogColumns = {"tenant_catalog_id", "library_catalog_uuid",
                                                                        "local_metadata_json", "deleted_at"};

// The search fields that the collection list knows; any other value is searched as "all".
constexpr std::array<std::string_view, 9> kListedSearchFields = {
    "isbn13", "isbn10", "identifier", "accession", "barcode", "rfid", "title", "author", "all"};

// The catalogue migrations that follow every successful full run; each guards itself.
void runCatalogueMigrations(sqlite::Connection& executor) {
    migrations::collectionDepartmentStep(executor);
    migrations::collectionCategoryStep(executor);
    migrations::managedShelfLocationsStep(executor);
    migrations::marcCatalogSourcesStep(executor);
    migrations::collectionListKeysStep(executor);
    collection::ensureHoldingSearchText(executor);
    collection::ensureCatalogSearchText(executor);
    collection::ensureUnlistedHoldingCandidates(executor);
    collection::ensureHoldingIsbnOverrideIndexes(executor);
    collection::ensureHoldingAcquisitionValues(executor);
    collection::ensurePeriodicalRegisterKeys(executor);
    collection::ensureLendingRestrictionFlag(executor);
    collection::ensureCopyReportValues(executor);
    collection::ensureCopyRegisterStatusIndex(executor);
    collection::ensureCopyRegisterCreatedIndex(executor);
    collection::ensureCopyRegisterCount(executor);
    collection::ensureHoldingCreatedIndexes(executor);
    collection::ensureCopyReportTally(executor);
    collection::ensureHoldingSubjects(executor);
    collection::ensureCollectionCountTally(executor);
    collection::ensureCirculationDeskIndexes(executor);
    collection::ensureCatalogTitleKeys(executor);
    collection::ensureCatalogIsbnLookupIndexes(executor);
    collection::unifyCirculationReturnEvents(executor);
}

}  // namespace

// The default scheduler: one thread that runs due work in order; stopping drops work not yet due.
class CollectionSchema::BackgroundTimer {
public:
    ~BackgroundTimer() { stop(); }

    // Drops what is not due yet, waits for a running piece of work and joins; later schedules
    // are dropped too.
    void stop() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        std::lock_guard join(_joinMutex);
        if (_thread.joinable()) _thread.join();
    }

    void schedule(std::chrono::milliseconds delay, std::function<void()> work) {
        std::lock_guard lock(_mutex);
        if (_stopping) return;
        _queue.push_back({std::chrono::steady_clock::now() + delay, std::move(work)});
        if (!_thread.joinable()) _thread = std::thread([this] { loop(); });
        _wake.notify_all();
    }

private:
    struct Entry {
        std::chrono::steady_clock::time_point due;
        std::function<void()> work;
    };

    void loop() {
        std::unique_lock lock(_mutex);
        while (!_stopping) {
            if (_queue.empty()) {
                _wake.wait(lock);
                continue;
            }
            auto next = std::min_element(_queue.begin(), _queue.end(),
                                         [](const Entry& a, const Entry& b) { return a.due < b.due; });
            if (next->due > std::chrono::steady_clock::now()) {
                _wake.wait_until(lock, next->due);
                continue;
            }
            auto work = std::move(next->work);
            _queue.erase(next);
            lock.unlock();
            work();
            lock.lock();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Entry> _queue;
    bool _stopping = false;
    std::mutex _joinMutex;
    std::thread _thread;
};

CollectionSchema::CollectionSchema(SqliteDatabase& database)
    : _database(database), _timer(std::make_unique<BackgroundTimer>()) {}

CollectionSchema::~CollectionSchema() { _timer.reset(); }

void CollectionSchema::stopBackgroundRuns() { _timer->stop(); }

void CollectionSchema::setHooks(Hooks hooks) {
    std::lock_guard lock(_mutex);
    _hooks = std::move(hooks);
}

void CollectionSchema::setScheduler(Scheduler scheduler) {
    std::lock_guard lock(_mutex);
    _scheduler = std::move(scheduler);
}

CollectionSchema::Hooks CollectionSchema::hooks() const {
    std::lock_guard lock(_mutex);
    return _hooks;
}

bool CollectionSchema::tablesReady() const {
    std::lock_guard lock(_mutex);
    return _tablesReady;
}

bool CollectionSchema::readTablesReady() const {
    std::lock_guard lock(_mutex);
    return _readTablesReady;
}

bool CollectionSchema::staleCopyRowsRepaired() const {
    std::lock_guard lock(_mutex);
    return _staleCopyRowsRepaired;
}

int CollectionSchema::pendingWaiterCountForTesting() const {
    std::lock_guard lock(_mutex);
    return _pendingWaiters;
}

// Requires _mutex.
void CollectionSchema::clearState() {
    _tablesReady = false;
    _readTablesReady = false;
    _staleCopyRowsRepaired = false;
    _pending = {};
    _pendingThread = {};
}

void CollectionSchema::ensureTables(sqlite::Connection& executor) {
    // Repairs and backfills act for no session: their history rows name the local actor.
    const collection::SessionActorScope noSession(executor, std::nullopt);
    std::unique_lock lock(_mutex);
    if (_tablesReady) {
        lock.unlock();
        if (readTablesExist(executor)) {
            repairStaleCopyRowsOnce(executor, hooks());
            return;
        }
        lock.lock();
        clearState();
    }
    if (_pending.valid()) {
        // A hook of the run in progress calling back into the store: it is part of that run.
        if (_pendingThread == std::this_thread::get_id()) return;
        // Another thread's run can only be under way while that thread holds the store's lock,
        // so a caller holding the executor never gets here; wait all the same rather than race.
        auto pending = _pending;
        ++_pendingWaiters;
        lock.unlock();
        struct Waiter {
            CollectionSchema& schema;
            ~Waiter() {
                std::lock_guard lock(schema._mutex);
                --schema._pendingWaiters;
            }
        } waiter{*this};
        pending.get();
        return;
    }

    lock.unlock();
    if (adoptEarlierRun(executor)) return;
    lock.lock();
    // Another thread may have started a run meanwhile; share it as above.
    if (_tablesReady) return;
    if (_pending.valid()) {
        if (_pendingThread == std::this_thread::get_id()) return;
        auto pending = _pending;
        lock.unlock();
        pending.get();
        return;
    }

    // Published before the first statement, so that every caller arriving meanwhile shares it.
    std::promise<void> promise;
    _pending = promise.get_future().share();
    _pendingThread = std::this_thread::get_id();
    lock.unlock();

    // Inside a caller's transaction the run commits only with it: a caller that rolls back takes
    // the new tables with it, so the ready flags wait for a run that commits on its own.
    const bool commitsItself = !executor.inTransaction();
    try {
        runFull(executor);
    } catch (...) {
        lock.lock();
        _pending = {};
        _pendingThread = {};
        lock.unlock();
        promise.set_exception(std::current_exception());
        throw;
    }
    lock.lock();
    _tablesReady = commitsItself;
    if (!commitsItself) _staleCopyRowsRepaired = false;
    _pending = {};
    _pendingThread = {};
    lock.unlock();
    promise.set_value();
}

void CollectionSchema::runFull(sqlite::Connection& executor) {
    // Recorded only by a run that commits on its own: a caller's transaction may still roll back.
    const bool commitsItself = !executor.inTransaction();
    const auto run = [this, commitsItself](sqlite::Connection& db) {
        ensureTablesUncached(db);
        runCatalogueMigrations(db);
        if (commitsItself) recordRevision(db);
    };
    if (executor.inTransaction()) {
        run(executor);
        return;
    }
    // On the bare database some 240 statements would each commit on their own (about a second);
    // as one transaction the run takes a few milliseconds. Every statement is safe to repeat, so
    // a run rolled back whole is simply run again by the next call. On the store's connection the
    // store's own transaction is used, so that a hook's nested transaction becomes a savepoint.
    if (isStoreConnection(executor)) {
        _database.executeTransaction(run);
        return;
    }
    sqlite::Savepoint savepoint(executor, "collection_schema_run");
    run(executor);
    savepoint.release();
}

namespace {

// The newest migration this store has applied: a migration applied after the last full run may
// have changed what the catalogue steps build on.
std::string newestAppliedMigration(sqlite::Connection& executor) {
    if (!executor.tableExists("migrations")) return {};
    const auto newest = executor.queryValue("SELECT max(id) FROM migrations");
    return newest && std::holds_alternative<std::string>(newest->storage()) ? std::get<std::string>(newest->storage())
                                                                            : std::string();
}

std::string revisionValue(sqlite::Connection& executor) {
    return std::string(CollectionSchema::kRevision) + " " + newestAppliedMigration(executor);
}

}  // namespace

bool CollectionSchema::revisionCurrent(sqlite::Connection& executor) {
    if (!executor.tableExists("sys_metadata")) return false;
    const auto stored = executor.queryValue("SELECT value FROM sys_metadata WHERE key = ?", {std::string(kRevisionKey)});
    if (!stored || !std::holds_alternative<std::string>(stored->storage())) return false;
    return std::get<std::string>(stored->storage()) == revisionValue(executor) && readTablesExist(executor);
}

void CollectionSchema::recordRevision(sqlite::Connection& executor) {
    if (!executor.tableExists("sys_metadata")) return;
    executor.execute(
        "INSERT INTO sys_metadata (key, value, updated_at) VALUES (?, ?, ?) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
        {std::string(kRevisionKey), revisionValue(executor), static_cast<std::int64_t>(_database.nowMilliseconds())});
}

bool CollectionSchema::adoptEarlierRun(sqlite::Connection& executor) {
    if (!revisionCurrent(executor)) return false;
    std::lock_guard lock(_mutex);
    if (_pending.valid()) return false;
    _tablesReady = true;
    _readTablesReady = true;
    _staleCopyRowsRepaired = true;
    return true;
}

bool CollectionSchema::isStoreConnection(sqlite::Connection& executor) {
    // Never opens a closed store just to compare.
    if (!_database.isOpen()) return false;
    try {
        return _database.withConnection([&](sqlite::Connection& db) { return &db == &executor; });
    } catch (...) {
        return false;
    }
}

void CollectionSchema::ensureTables() {
    std::shared_future<void> pending;
    {
        std::lock_guard lock(_mutex);
        if (_pending.valid() && _pendingThread != std::this_thread::get_id()) {
            pending = _pending;
            ++_pendingWaiters;
        }
    }
    if (pending.valid()) {
        // The running thread holds the store's lock; wait for its outcome without taking it.
        struct Waiter {
            CollectionSchema& schema;
            ~Waiter() {
                std::lock_guard lock(schema._mutex);
                --schema._pendingWaiters;
            }
        } waiter{*this};
        pending.get();
        return;
    }
    _database.withConnection([this](sqlite::Connection& db) { ensureTables(db); });
}

void CollectionSchema::ensureTablesUncached(sqlite::Connection& executor) {
    using namespace collection::schema;
    const Hooks steps = hooks();
    collection::dropHoldingSearchTriggersWithoutSources(executor);
    collection::dropCatalogSearchTriggersWithoutSources(executor);
    collection::dropUnlistedHoldingTriggersWithoutSources(executor);
    ensureCatalogRecordTables(executor);
    ensureLibraryCatalogsTable(executor, steps.moveLibraryCatalogAcquisitionDefaults);
    ensureCopyTables(executor);
    ensureCopyRelationsTable(executor);
    ensureCirculationTables(executor);
    linkRelationsAndLoans(executor);
    ensureBatchAndDerivedTables(executor);
    ensureImportJobTables(executor);
    ensureNumberingAndSuggestionTables(executor);
    if (steps.runBackfillsIfNeeded) steps.runBackfillsIfNeeded(executor);
    if (steps.repairOrphanedCatalogRows) steps.repairOrphanedCatalogRows(executor);
    repairStaleCopyRowsOnce(executor, steps);
}

void CollectionSchema::repairStaleCopyRowsOnce(sqlite::Connection& executor, const Hooks& steps) {
    if (!steps.repairStaleCopyRows) return;
    {
        std::lock_guard lock(_mutex);
        // The repair calling back into the store must not start it a second time.
        if (_staleCopyRowsRepaired || _staleRepairRunning) return;
        _staleRepairRunning = true;
    }
    try {
        steps.repairStaleCopyRows(executor);
    } catch (...) {
        std::lock_guard lock(_mutex);
        _staleRepairRunning = false;
        throw;
    }
    std::lock_guard lock(_mutex);
    _staleRepairRunning = false;
    _staleCopyRowsRepaired = true;
}

void CollectionSchema::ensureTablesForRead() {
    bool flagged = false;
    {
        std::lock_guard lock(_mutex);
        flagged = _tablesReady || _readTablesReady;
    }
    const auto tablesExist = [this] {
        return _database.withConnection([](sqlite::Connection& db) { return readTablesExist(db); });
    };
    if (flagged) {
        if (tablesExist()) return;
        std::lock_guard lock(_mutex);
        clearState();
    }
    if (!tablesExist()) {
        ensureTables();
        return;
    }
    if (_database.withConnection([this](sqlite::Connection& db) { return adoptEarlierRun(db); })) return;

    const Hooks steps = hooks();
    _database.withConnection([&](sqlite::Connection& db) {
        migrations::collectionCategoryStep(db);
        migrations::collectionListKeysStep(db);
        collection::ensureHoldingSearchText(db);
        collection::ensureCatalogSearchText(db);
        collection::ensureUnlistedHoldingCandidates(db);
        if (steps.repairOrphanedCatalogRows) steps.repairOrphanedCatalogRows(db);
        repairStaleCopyRowsOnce(db, steps);
    });
    Scheduler scheduler;
    {
        std::lock_guard lock(_mutex);
        _readTablesReady = true;
        scheduler = _scheduler;
    }
    auto work = [this] { runBackgroundFullRun(); };
    if (scheduler) {
        scheduler(kBackgroundRunDelay, std::move(work));
    } else {
        _timer->schedule(kBackgroundRunDelay, std::move(work));
    }
}

void CollectionSchema::runBackgroundFullRun() {
    // A store closed meanwhile is not opened again for this; the next operation runs the step.
    if (!_database.isOpen()) return;
    try {
        ensureTables();
    } catch (const std::exception& error) {
        SupportLogger::log(std::string("CollectionItems background schema ensure failed: ") + error.what());
    } catch (...) {
        SupportLogger::log("CollectionItems background schema ensure failed: unknown error");
    }
}

bool CollectionSchema::readTablesExist(sqlite::Connection& executor) {
    // Asked before every desk read: answered from the names the connection keeps per schema
    // version and the schema the engine holds, without a read of the stored schema.
    try {
        if (!executor.schemaObjectsExist("table", kReadTables)) return false;
        return std::all_of(kReadLibraryCatalogColumns.begin(), kReadLibraryCatalogColumns.end(), [&](auto column) {
            return executor.columnInLoadedSchema("library_catalogs", std::string(column));
        });
    } catch (...) {
        return false;
    }
}

bool CollectionSchema::needsSearchIndex(const std::optional<std::string>& search,
                                        const std::optional<std::string>& searchField) {
    if (!search || trim(*search).empty()) return false;
    std::string field = searchField ? trim(*searchField) : std::string();
    if (field.empty()) field = "all";
    if (field == "all" || field == "identifier" || field == "title") return true;
    return std::find(kListedSearchFields.begin(), kListedSearchFields.end(), field) == kListedSearchFields.end();
}

}  // namespace shelvora
