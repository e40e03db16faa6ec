#include "core/database/sqlite/sqlite_database.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include <sqlcipher/sqlite3.h>

#include "core/config/paths.h"
#include "core/database/migration_manager.h"
#include "core/database/sqlite/backup_snapshot.h"
#include "core/database/sqlite/checkpoint_aside_scope.h"
#include "core/database/sqlite/commit_log_checkpoints.h"
#include "core/database/sqlite/database_key_provider.h"
#include "core/database/sqlite/journals_in_memory_transaction.h"
#include "core/database/sqlite/planner_statistics.h"
#include "core/database/sqlite/modules/accounts_module.h"
#include "core/database/sqlite/modules/acquisition_module.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/collection_import_job_records.h"
#include "core/database/sqlite/modules/collection_material_type_module.h"
#include "core/utils/background_executor.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/modules/library_module.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/member_type_module.h"
#include "core/database/sqlite/modules/legacy_migration_module.h"
#include "core/database/sqlite/modules/migration_remap_module.h"
#include "core/database/sqlite/modules/membership_plan_module.h"
#include "core/database/sqlite/modules/dashboard_module.h"
#include "core/database/sqlite/modules/interlibrary_loans_module.h"
#include "core/database/sqlite/modules/library_card_module.h"
#include "core/database/sqlite/modules/library_location_module.h"
#include "core/database/sqlite/modules/reading_room_module.h"
#include "core/database/sqlite/modules/visitor_module.h"
#include "core/database/sqlite/modules/data_migration_module.h"
#include "core/database/sqlite/modules/data_quality_module.h"
#include "core/database/sqlite/modules/navigation_count_module.h"
#include "core/database/sqlite/modules/organization_calendar_module.h"
#include "core/database/sqlite/modules/portable_backup_module.h"
#include "core/database/sqlite/modules/print_label_module.h"
#include "core/database/sqlite/modules/reporting_module.h"
#include "core/database/sqlite/modules/scheduled_reporting_module.h"
#include "core/database/sqlite/modules/staff_account_module.h"
#include "core/database/sqlite/modules/staff_role_module.h"
#include "core/database/sqlite/modules/user_module.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "core/database/sqlite/sqlite_schema.h"
#include "core/database/sqlite/store_soundness.h"
#include "core/database/sqlite/temporary_storage_on_files.h"
#include "core/errors/errors.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/iso_time.h"
#include "core/utils/private_files.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace fs = std::filesystem;

namespace {
void upgradeEarlyStoredVersion(sqlite::Connection& connection);
void addMissingBaselineColumns(sqlite::Connection& connection);
}  // namespace

namespace {

constexpr const char* kLibraryAccessRefused = "The current staff account cannot access this library.";
constexpr const char* kActorPermissionRefused = "The current staff role cannot perform this action.";
constexpr const char* kStoreNotOpen = "The local database is not open.";
// How long the shutdown's close may spend refreshing the planner's figures.
constexpr std::chrono::milliseconds kShutdownStatisticsShare{300};
// How long one table's figures may hold the store after a large job.
constexpr std::chrono::milliseconds kStatisticsHoldBound{80};
constexpr const char* kSchemaVersionKey = "schema_version";

fs::path withSuffix(const fs::path& path, const char* suffix) { return fs::path(path.string() + suffix); }

bool isMissingOrEmpty(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return true;
    return fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 && !ec;
}

// Removes a file that may or may not exist; a failure to remove an existing one is an error.
void removeIfExists(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) throw fs::filesystem_error("remove", path, ec);
}

// The engine's companions of a database file.
void removeCompanions(const fs::path& path) {
    removeIfExists(withSuffix(path, "-wal"));
    removeIfExists(withSuffix(path, "-shm"));
    removeIfExists(withSuffix(path, "-journal"));
}

// A non-empty file that is not a plain SQLite database: its data needs the key it was made with.
bool holdsEncryptedData(const fs::path& path) {
    if (isMissingOrEmpty(path)) return false;
    static constexpr char kPlainHeader[] = "SQLite format 3";  // with its terminating zero byte
    char header[sizeof kPlainHeader] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(header, sizeof header);
    return !in || !std::equal(header, header + sizeof header, kPlainHeader);
}

// The database and its companions hold personal data: owner-only, also when an older build made them.
void keepDatabaseFilesPrivate(const fs::path& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) restrictFileToOwner(withSuffix(path, suffix));
}

std::string errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

// An empty key text stands for no key, as an unkeyed open does.
std::optional<std::string> normalizedKey(std::optional<std::string> key) {
    if (key && key->empty()) return std::nullopt;
    return key;
}

std::mutex& instanceMutex() {
    static std::mutex mutex;
    return mutex;
}

// Where background work goes once the store has shut down: nowhere.
class DiscardingBackgroundExecutor final : public BackgroundExecutor {
public:
    void post(Task) override {}
};

BackgroundExecutor& discardingExecutor() {
    static DiscardingBackgroundExecutor executor;
    return executor;
}

std::unique_ptr<SqliteDatabase>& instanceSlot() {
    static std::unique_ptr<SqliteDatabase> instance;
    return instance;
}

}  // namespace

// --- Construction and the process-wide instance ---------------------------------------------

SqliteDatabase::SqliteDatabase(SqliteDatabaseOptions options) : _options(std::move(options)) {
    if (!_options.clock) _options.clock = std::make_shared<SystemClock>();
    if (!_options.migrations) _options.migrations = [] { return SqliteMigrationRegistry::all(); };
}

SqliteDatabase::~SqliteDatabase() {
    stopBackgroundWork(std::chrono::steady_clock::time_point::max());
    // The catalogue module goes before the connection closes, as it always has.
    _collectionItems.reset();
    try {
        closeStore(false);
    } catch (...) {
    }
    sqlite::CommitLogCheckpoints::forget(*this);
}

bool SqliteDatabase::configured() {
    std::lock_guard lock(instanceMutex());
    return instanceSlot() != nullptr;
}

BackgroundExecutor& SqliteDatabase::backgroundWork() {
    if (_options.backgroundExecutor) return *_options.backgroundExecutor;
    std::lock_guard lock(_backgroundMutex);
    if (_backgroundStopped) return discardingExecutor();
    if (!_ownBackground) _ownBackground = std::make_shared<ThreadBackgroundExecutor>("store background work");
    return *_ownBackground;
}

bool SqliteDatabase::shutdown(std::chrono::steady_clock::time_point deadline) {
    const bool inTime = stopBackgroundWork(deadline);
    // The planner's figures get what is left of a short share of the bound: a log-out waits for
    // the close, and at library size a whole refresh takes seconds (the next close goes on).
    {
        std::lock_guard lock(_lock);
        if (_connection.isOpen() && _transactionDepth == 0) {
            sqlite::refreshPlannerStatistics(_connection,
                                             std::min(deadline, std::chrono::steady_clock::now() + kShutdownStatisticsShare));
        }
    }
    closeStore(false);
    return inTime;
}

bool SqliteDatabase::stopBackgroundWork(std::chrono::steady_clock::time_point deadline) {
    // A whole-file check stopped here is owed again at the next opening.
    _wholeFileCheck.stop();
    // The catalogue's scheduled run and the store's own work: both write through the store.
    if (_collectionItems) _collectionItems->schema().stopBackgroundRuns();
    std::shared_ptr<ThreadBackgroundExecutor> own;
    {
        std::lock_guard lock(_backgroundMutex);
        _backgroundStopped = true;
        own = _ownBackground;
    }
    return !own || own->stop(deadline);
}

void SqliteDatabase::configure(SqliteDatabaseOptions options) {
    std::lock_guard lock(instanceMutex());
    if (instanceSlot()) throw StateError("The local database has already been configured.");
    instanceSlot() = std::make_unique<SqliteDatabase>(std::move(options));
}

SqliteDatabase& SqliteDatabase::instance() {
    std::lock_guard lock(instanceMutex());
    if (!instanceSlot()) throw StateError("The local database has not been configured.");
    return *instanceSlot();
}

// --- Opening ----------------------------------------------------------------------------------

void SqliteDatabase::init() {
    std::promise<void> promise;
    std::shared_future<void> pending;
    {
        std::lock_guard state(_stateMutex);
        if (_state == State::Open) return;
        if (_state == State::Initializing) {
            // The migrations of a running init already work on the published connection.
            if (_initThread == std::this_thread::get_id()) return;
            debugPrint("SqliteDatabase: Waiting for existing initialization...");
            pending = _pendingInit;
            ++_initWaiters;
        } else {
            _state = State::Initializing;
            _migrationFailure.reset();  // from an earlier opening
            _initThread = std::this_thread::get_id();
            _pendingInit = promise.get_future().share();
        }
    }

    if (pending.valid()) {
        struct WaiterCount {
            SqliteDatabase& store;
            ~WaiterCount() {
                std::lock_guard state(store._stateMutex);
                --store._initWaiters;
            }
        } count{*this};
        pending.get();  // the first caller's outcome, error included
        return;
    }

    try {
        initDatabase();
    } catch (...) {
        const auto error = std::current_exception();
        {
            std::lock_guard state(_stateMutex);
            _state = State::Closed;
            _initThread = {};
            _pendingInit = {};
            _lastInitError = errorText(error);
            _lastInitKind = StoreOpenFailure::kindOf(error);
        }
        promise.set_exception(error);
        throw;
    }
    {
        std::lock_guard state(_stateMutex);
        _state = State::Open;
        ++_openings;
        _initThread = {};
        _pendingInit = {};
        _lastInitError.reset();
        _migrationFailure.reset();
    }
    promise.set_value();
}

void SqliteDatabase::close() { closeStore(true); }

void SqliteDatabase::closeStore(bool refreshStatistics) {
    std::shared_future<void> pending;
    {
        std::lock_guard state(_stateMutex);
        if (_state == State::Initializing && _initThread != std::this_thread::get_id()) pending = _pendingInit;
    }
    if (pending.valid()) pending.wait();
    // The check reads the file on a connection of its own: it ends with the session.
    _wholeFileCheck.stop();
    // The copy aside's connection closes before the store's (the store's close folds the log in);
    // waited for before the store's lock, which a failed copy takes to run again under it.
    sqlite::CommitLogCheckpoints::of(*this).stop();

    std::lock_guard lock(_lock);
    if (_transactionDepth > 0) throw StateError("The local database cannot be closed inside a transaction.");
    if (!_connection.isOpen()) return;
    debugPrint("SqliteDatabase: Closing database...");
    if (refreshStatistics) sqlite::refreshPlannerStatistics(_connection);
    _connection.close();
    // Damage met during the session, or a whole-file check that has not passed, leaves the
    // marker, so the next start checks the whole file.
    if (!_damageSeen.load() && !_wholeFileOwed.load()) {
        std::optional<fs::path> path;
        {
            std::lock_guard state(_stateMutex);
            path = _databasePath;
        }
        if (path) store_soundness::markSessionClosed(*path);
    }
    // What the member store remembers about the data does not outlive the connection.
    if (_members) _members->forgetPreparedMemberSearch();
    std::lock_guard state(_stateMutex);
    if (_state == State::Open) _state = State::Closed;
}

bool SqliteDatabase::isOpen() const {
    std::lock_guard state(_stateMutex);
    return _state == State::Open;
}

std::optional<fs::path> SqliteDatabase::databasePath() const {
    std::lock_guard state(_stateMutex);
    return _databasePath;
}

std::optional<std::string> SqliteDatabase::lastInitError() const {
    std::lock_guard state(_stateMutex);
    return _lastInitError;
}

std::optional<MigrationFailure> SqliteDatabase::migrationFailure() const {
    std::lock_guard state(_stateMutex);
    return _migrationFailure;
}

std::optional<StoreOpenFailure> SqliteDatabase::openFailure() const {
    std::lock_guard state(_stateMutex);
    if (!_lastInitError) return std::nullopt;
    StoreOpenFailure failure{_lastInitKind, *_lastInitError, std::nullopt, _databasePath};
    if (_migrationFailure) {
        failure.kind = StoreOpenFailure::Kind::MigrationFailed;
        failure.migrationId = _migrationFailure->migrationId;
    }
    return failure;
}

int SqliteDatabase::initWaiterCountForTesting() const {
    std::lock_guard state(_stateMutex);
    return _initWaiters;
}

void SqliteDatabase::initDatabase() {
    _wholeFileOwed = false;
    const fs::path path = resolveDatabasePath();
    {
        std::lock_guard state(_stateMutex);
        _databasePath = path;
    }
    SupportLogger::log("SqliteDatabase: Initializing database at " + path.string());

    if (!_options.keyProvider) throw StateError("No database key provider is configured.");
    // No key is minted while a file that needs the existing one is on disk.
    const DatabaseKeys keys = _options.keyProvider->keys(holdsEncryptedData(path));
    const std::optional<std::string> preferredKey = normalizedKey(keys.preferred);
    // The other key states a file may be in: the same secret in an earlier form, then unencrypted.
    std::vector<std::optional<std::string>> otherKeys;
    if (normalizedKey(keys.former)) otherKeys.push_back(keys.former);
    otherKeys.push_back(std::nullopt);
    keepDatabaseFilesPrivate(path);

    // The list is made once per opening: making and checking it builds every migration object.
    std::optional<MigrationList> listed;
    const auto migrations = [&]() -> const MigrationList& {
        if (!listed) listed = SqliteMigrationRegistry::sortedChecked(_options.migrations());
        return *listed;
    };

    std::optional<sqlite::Connection> handle;
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    // A write-ahead log left beside the file means the last session could not fold its writes in
    // (a full disk, a crash): the engine merges them at this open, and the log says so.
    const auto leftLog = fs::file_size(withSuffix(path, "-wal"), ec);
    if (exists && !ec && leftLog > 0) {
        SupportLogger::log("SqliteDatabase: The previous session's last writes (" + std::to_string(leftLog) +
                           " bytes of write-ahead log) are merged into the database at this open.");
    }
    ec.clear();
    if (exists && isMissingOrEmpty(path)) {
        debugPrint("SqliteDatabase: 0-byte database file detected. Treating as missing.");
    } else if (exists) {
        handle.emplace(openExistingFile(path, preferredKey, otherKeys, migrations));
    }

    if (!handle) {
        SupportLogger::log("SqliteDatabase: Creating NEW database file at " + path.string());
        handle.emplace(openWithKey(path, preferredKey,
                                   VersionSteps{SqliteSchema::kSchemaVersion, SqliteSchema::onCreate, SqliteSchema::onUpgrade}));
    }

    else {
        upgradeEarlyStoredVersion(*handle);
    }

    handle->execute("PRAGMA journal_mode = WAL");
    // A branch holds hundreds of megabytes; the engine's default 2 MB page cache makes every
    // statement re-read and re-decrypt the same index pages from the file.
    handle->execute("PRAGMA cache_size = -65536");
    sqlite::settleTemporaryStorage(*handle);

    // Published before the migrations, which work through the store; only this thread may use it
    // until init completes.
    {
        std::lock_guard lock(_lock);
        _connection = std::move(*handle);
        // The store runs the same few hundred statements over and over (a range read per range, a
        // row written per item): each is compiled once per connection, not once per run. Closing
        // the connection finalizes them.
        _connection.openStatementCache();
    }
    try {
        runMigrations(migrations());
        executeTransaction([&](sqlite::Connection& db) {
            collection::releaseEarlierImportClaims(db, collection::importJobTime(clock()));
        });
        store_soundness::markSessionOpen(path);
        if (_wholeFileOwed.load()) startWholeFileCheck(path);
        // After the migrations, which keep the engine's checkpoints in their commits.
        std::lock_guard lock(_lock);
        sqlite::CommitLogCheckpoints::of(*this).install(_connection);
    } catch (...) {
        // A partly migrated store is not handed out: close it; the next opening resumes with the
        // first migration that is not recorded.
        sqlite::CommitLogCheckpoints::of(*this).stop();
        std::lock_guard lock(_lock);
        _connection.close();
        throw;
    }
}

namespace {

bool hasPlainDatabaseHeader(const fs::path& path) {
    static constexpr char kHeader[] = "SQLite format 3";  // with its terminating zero: 16 bytes
    char bytes[sizeof kHeader] = {};
    std::ifstream in(path, std::ios::binary);
    return in.read(bytes, sizeof bytes) && std::equal(bytes, bytes + sizeof bytes, kHeader);
}

bool isCorruption(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const sqlite::SqliteError& e) {
        return e.code() == SQLITE_CORRUPT;
    } catch (...) {
        return false;
    }
}

}  // namespace

sqlite::Connection SqliteDatabase::openExistingFile(const fs::path& path, const std::optional<std::string>& preferredKey,
                                                    const std::vector<std::optional<std::string>>& otherKeys,
                                                    const std::function<const MigrationList&()>& migrations) {
    // Asked before the engine opens the file, which starts a write-ahead log of its own.
    const bool uncleanEnd = store_soundness::lastSessionEndedUncleanly(path);
    std::optional<sqlite::Connection> opened;
    std::optional<std::optional<std::string>> alternateKey;
    try {
        opened.emplace(tryOpen(path, preferredKey));
        debugPrint(std::string("SqliteDatabase: Opened with preferred password (isEncrypted: ") +
                   (preferredKey ? "true" : "false") + ")");
    } catch (const std::exception& preferredFailure) {
        const auto preferredError = std::current_exception();
        debugPrint(std::string("SqliteDatabase: Failed to open with preferred password (") + preferredFailure.what() +
                   "). Checking alternate states...");
        bool corruptElsewhere = false;
        for (const auto& candidate : otherKeys) {
            try {
                opened.emplace(tryOpen(path, candidate));
                alternateKey = candidate;
                break;
            } catch (const std::exception&) {
                corruptElsewhere = corruptElsewhere || isCorruption(std::current_exception());
            }
        }
        if (!alternateKey) {
            debugPrint("SqliteDatabase: Failed to open with alternate password as well.");
            // A key that fits but meets a broken file, or a plain database that cannot be read,
            // is damage; otherwise the key does not fit (or the file is no database at all).
            if (isCorruption(preferredError) || corruptElsewhere || hasPlainDatabaseHeader(path)) {
                throw DatabaseDamagedError(std::string("The local database file is damaged (") +
                                           preferredFailure.what() + ").");
            }
            throw DatabaseUnreadableError(
                "The local database could not be opened with this installation's database key (" +
                std::string(preferredFailure.what()) + "). Either the key setting is not the one the database "
                "was created with, or the file is damaged.");
        }
    }

    // Every page is read only where it pays: after a session that did not close, and then once
    // the store is open, in the background (startWholeFileCheck). The opening itself checks what
    // is cheap, so that a large library is ready in a moment.
    store_soundness::requireCheapSoundness(*opened, path);
    _wholeFileOwed = uncleanEnd;
    if (uncleanEnd) {
        SupportLogger::log("SqliteDatabase: The last session did not close cleanly; the whole file is checked "
                           "once the store is open.");
    }
    MigrationManager::refuseNewerDatabase(*opened, migrations());
    if (!alternateKey) return std::move(*opened);

    debugPrint("SqliteDatabase: Detected alternate encryption state. Migration required.");
    opened->close();
    debugPrint("SqliteDatabase: Starting automatic migration to target encryption state...");
    migrateDatabaseEncryption(path, *alternateKey, preferredKey);
    return tryOpen(path, preferredKey);
}

fs::path SqliteDatabase::resolveDatabasePath() {
    fs::path target = _options.databaseFile;
    fs::path legacy = _options.legacyDatabaseFile;
    if (target.empty()) {
        target = PathHelper::getLocalDatabaseFile();
        if (legacy.empty()) legacy = PathHelper::getDataDirectory() / "shelvora.sqlite";
    } else if (!target.parent_path().empty()) {
        fs::create_directories(target.parent_path());
    }
    if (!legacy.empty()) relocateLegacyDatabaseIfNeeded(target, legacy);
    return target;
}

namespace {

// Renames, or copies and deletes where a rename cannot cross devices. A missing source is no error.
void moveFileIfExists(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (!fs::exists(source, ec)) return;
    fs::rename(source, target, ec);
    if (!ec) return;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    fs::remove(source);
}

}  // namespace

void SqliteDatabase::relocateLegacyDatabaseIfNeeded(const fs::path& target, const fs::path& legacy) {
    std::error_code ec;
    // An empty file at the target holds nothing; the older database is the real one.
    if (!isMissingOrEmpty(target) || !fs::exists(legacy, ec)) return;
    fs::create_directories(target.parent_path());
    // Companions without their database would be replayed into the moved file.
    removeIfExists(withSuffix(target, "-wal"));
    removeIfExists(withSuffix(target, "-shm"));
    moveFileIfExists(legacy, target);
    moveFileIfExists(withSuffix(legacy, "-wal"), withSuffix(target, "-wal"));
    moveFileIfExists(withSuffix(legacy, "-shm"), withSuffix(target, "-shm"));
    SupportLogger::log("SqliteDatabase: Relocated local database to " + target.string());
}

namespace {

// The upgrade ladder leaves a few baseline columns to the creating open (libraries.image_path);
// add whatever a baseline table still lacks, taking each column's declaration from a fresh
// baseline so an upgraded file ends with the same columns as a new one.
void addMissingBaselineColumns(sqlite::Connection& connection) {
    auto reference = sqlite::Connection::openInMemory();
    SqliteSchema::onCreate(reference, SqliteSchema::kSchemaVersion);
    for (const auto& table : reference.query("SELECT name FROM sqlite_master WHERE type = 'table'")) {
        const auto name = table["name"].get<std::string>();
        if (name.rfind("sqlite_", 0) == 0 || !connection.tableExists(name)) continue;
        const auto present = connection.columnNames(name);
        for (const auto& column : reference.query(
                 "SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)", {name})) {
            const auto columnName = column["name"].get<std::string>();
            if (std::find(present.begin(), present.end(), columnName) != present.end()) continue;
            std::string declaration = column["type"].get<std::string>();
            if (!column["dflt_value"].is_null()) {
                declaration += " DEFAULT " + column["dflt_value"].get<std::string>();
                if (column["notnull"].get<int>() != 0) declaration += " NOT NULL";
            }
            connection.execute("ALTER TABLE " + sqlite::quoteIdentifier(name) + " ADD COLUMN " +
                               sqlite::quoteIdentifier(columnName) + " " + declaration);
        }
    }
}

// A file written by an early build keeps its stored version when it is opened without one, and
// the later migrations expect the baseline's columns. Bring such a file (stored version 1 to 17)
// up the same upgrade ladder the creating open uses, once, before the migrations run.
void upgradeEarlyStoredVersion(sqlite::Connection& connection) {
    const auto stored = connection.queryValue("PRAGMA user_version");
    const int storedVersion = stored ? static_cast<int>(std::get<std::int64_t>(stored->storage())) : 0;
    if (storedVersion <= 0 || storedVersion >= SqliteSchema::kSchemaVersion) return;
    sqlite::Transaction transaction(connection);
    SqliteSchema::onUpgrade(connection, storedVersion, SqliteSchema::kSchemaVersion);
    addMissingBaselineColumns(connection);
    // An integer of this program, not input: PRAGMA takes no bound parameters.
    connection.execute("PRAGMA user_version = " + std::to_string(SqliteSchema::kSchemaVersion));
    transaction.commit();
}

}  // namespace

sqlite::Connection SqliteDatabase::openWithKey(const fs::path& path, const std::optional<std::string>& key,
                                               const std::optional<VersionSteps>& steps) {
    auto connection = sqlite::Connection::open(path, sqlite::Connection::OpenMode::ReadWriteCreate);
    if (auto usable = normalizedKey(key)) connection.key(*usable);
    if (!steps) return connection;

    sqlite::Transaction transaction(connection);
    const auto stored = connection.queryValue("PRAGMA user_version");
    const int storedVersion =
        stored ? static_cast<int>(std::get<std::int64_t>(stored->storage())) : 0;
    if (storedVersion == 0) {
        if (steps->onCreate) steps->onCreate(connection, steps->version);
    } else if (storedVersion < steps->version) {
        if (steps->onUpgrade) steps->onUpgrade(connection, storedVersion, steps->version);
    }
    if (storedVersion != steps->version) {
        // An integer of this program, not input: PRAGMA takes no bound parameters.
        connection.execute("PRAGMA user_version = " + std::to_string(steps->version));
    }
    transaction.commit();
    return connection;
}

sqlite::Connection SqliteDatabase::tryOpen(const fs::path& path, const std::optional<std::string>& key) {
    auto connection = sqlite::Connection::open(path, sqlite::Connection::OpenMode::ReadWrite);
    if (auto usable = normalizedKey(key)) connection.key(*usable);
    // A key that does not fit makes this read fail.
    if (!connection.queryValue("SELECT count(*) FROM sqlite_master")) {
        throw StateError("Database opened but sqlite_master is unavailable.");
    }
    return connection;
}

void SqliteDatabase::migrateDatabaseEncryption(const fs::path& path, const std::optional<std::string>& currentKey,
                                               const std::optional<std::string>& targetKey) {
    // The open below may create files (the attached export needs that), so check first.
    if (!fs::is_regular_file(path)) throw refusalError(RefusalCode::database_file_to_convert_missing);
    const fs::path exportPath = withSuffix(path, ".tmp");
    // A stale export (and a hot journal of it) from an interrupted attempt must not leak into this one.
    removeIfExists(exportPath);
    removeCompanions(exportPath);

    try {
        {
            auto source = openWithKey(path, currentKey);
            // Every committed page must be in the main file before that file is replaced.
            const auto checkpoint = source.queryOne("PRAGMA wal_checkpoint(TRUNCATE)");
            if (checkpoint && checkpoint->value("busy", 0) != 0) {
                throw refusalError(RefusalCode::database_in_use_for_encryption);
            }
            const auto userVersion = source.queryValue("PRAGMA user_version");
            // Created owner-only here, as the engine would create it with its default mode.
            createOwnerOnlyFileIfMissing(exportPath);
            // Bound parameters: neither the path nor the key ever appears in SQL text.
            source.execute("ATTACH DATABASE ? AS target KEY ?",
                           {exportPath.string(), normalizedKey(targetKey).value_or(std::string())});
            source.execute("SELECT sqlcipher_export('target')");
            // The export copies schema and rows but not the stored version number.
            if (userVersion) {
                source.execute("PRAGMA target.user_version = " +
                               std::to_string(std::get<std::int64_t>(userVersion->storage())));
            }
            source.execute("DETACH DATABASE target");
            source.close();
        }
        {
            auto check = tryOpen(exportPath, targetKey);
            const auto result = check.queryValue("PRAGMA quick_check");
            if (!result || result->toJson() != "ok") {
                throw refusalError(RefusalCode::database_reencryption_check_failed);
            }
        }
        // The old file's companions would be replayed into the new one; the checkpoint and the
        // close above have emptied them.
        removeCompanions(path);
        fs::rename(exportPath, path);
    } catch (...) {
        std::error_code ignored;
        fs::remove(exportPath, ignored);
        fs::remove(withSuffix(exportPath, "-journal"), ignored);
        throw;
    }
}

// --- Working with the connection --------------------------------------------------------------

bool SqliteDatabase::stateAllowsThisThread() const {
    std::lock_guard state(_stateMutex);
    return _state == State::Open || (_state == State::Initializing && _initThread == std::this_thread::get_id());
}

void SqliteDatabase::requireUsable() const {
    if (!stateAllowsThisThread() || !_connection.isOpen()) throw StateError(kStoreNotOpen);
}

void SqliteDatabase::refreshPlannerStatisticsInShortHolds() {
    // Each hold asks anew whether the store is still open: a close between tables ends the refresh
    // without opening the store again.
    sqlite::refreshPlannerStatisticsInHolds(
        [this](const std::function<void(sqlite::Connection&)>& work) { withOpenConnection(work); },
        kStatisticsHoldBound);
}

bool SqliteDatabase::withOpenConnection(const std::function<void(sqlite::Connection&)>& fn) {
    std::unique_lock lock(_lock);
    if (!stateAllowsThisThread() || !_connection.isOpen() || _transactionDepth > 0) return false;
    const StoreClockScope clock(*_options.clock);
    fn(_connection);
    return true;
}

std::unique_lock<FairRecursiveMutex> SqliteDatabase::lockOpenConnection() {
    init();
    std::unique_lock lock(_lock);
    requireUsable();
    return lock;
}

void SqliteDatabase::executeTransaction(const std::function<void(sqlite::Connection&)>& action,
                                        StatementJournals journalsPlace) {
    // Fail at once, without queueing behind a running opening's transactions.
    if (!stateAllowsThisThread()) throw StateError(kStoreNotOpen);
    // Background work that moves the log's copies off the store's lock commits through its scope,
    // which comes back here for the transaction itself.
    if (sqlite::CheckpointAsideScope::ranThroughScope(*this, action)) return;
    std::unique_lock lock(_lock);
    requireUsable();
    // Helpers handed only the connection stamp this store's time.
    const StoreClockScope clock(*_options.clock);
    struct Depth {
        int& depth;
        explicit Depth(int& value) : depth(value) { ++depth; }
        ~Depth() { --depth; }
    };
    if (_transactionDepth > 0) {
        const size_t pendingBefore = _afterCommit.size();
        try {
            sqlite::Savepoint savepoint(_connection, "shelvora_nested_" + std::to_string(_transactionDepth));
            Depth depth(_transactionDepth);
            action(_connection);
            savepoint.release();
        } catch (...) {
            if (_afterCommit.size() > pendingBefore) _afterCommit.resize(pendingBefore);
            throw;
        }
        return;
    }
    struct PendingWork {
        std::vector<std::function<void()>>& work;
        ~PendingWork() { work.clear(); }
    };
    std::vector<std::function<void()>> committed;
    {
        const PendingWork pending{_afterCommit};
        sqlite::OutermostTransaction transaction(_connection, journalsPlace == StatementJournals::inMemory);
        Depth depth(_transactionDepth);
        try {
            action(_connection);
        } catch (const sqlite::SqliteError& error) {
            if (error.code() == SQLITE_CORRUPT) _damageSeen = true;
            throw;
        }
        transaction.commit();
        committed.swap(_afterCommit);
    }
    lock.unlock();
    for (const auto& work : committed) work();
}

void SqliteDatabase::afterCommit(std::function<void()> work) {
    {
        std::unique_lock lock(_lock);
        if (_transactionDepth > 0) {
            _afterCommit.push_back(std::move(work));
            return;
        }
    }
    work();
}

// --- Migration bookkeeping --------------------------------------------------------------------

void SqliteDatabase::ensureMigrationTable() {
    withConnection([](sqlite::Connection& db) {
        db.execute(
            "CREATE TABLE IF NOT EXISTS sys_metadata ("
            "key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at INTEGER NOT NULL)");
        db.execute("CREATE TABLE IF NOT EXISTS migrations (id TEXT PRIMARY KEY, applied_at INTEGER)");
    });
}

std::vector<std::string> SqliteDatabase::getAppliedMigrations() {
    return withConnection([](sqlite::Connection& db) {
        std::vector<std::string> ids;
        for (const auto& row : db.query("SELECT id FROM migrations")) {
            if (row["id"].is_string()) ids.push_back(row["id"].get<std::string>());
        }
        return ids;
    });
}

void SqliteDatabase::recordMigration(const std::string& id) {
    withConnection([&](sqlite::Connection& db) { recordMigration(id, db); });
}

void SqliteDatabase::recordMigration(const std::string& id, sqlite::Connection& executor) {
    executor.execute("INSERT INTO migrations (id, applied_at) VALUES (?, ?)", {id, nowMilliseconds()});
}

long long SqliteDatabase::nowMilliseconds() const { return toEpochMilliseconds(_options.clock->now()); }

void SqliteDatabase::runMigrations(const MigrationList& migrations) {
    MigrationManager manager(*this, migrations);
    try {
        manager.run();
    } catch (const std::exception& error) {
        if (manager.failedMigrationId()) {
            std::lock_guard state(_stateMutex);
            _migrationFailure = MigrationFailure{*manager.failedMigrationId(), error.what()};
        }
        throw;
    }
    recordSchemaMetadata(migrations);
}

void SqliteDatabase::recordSchemaMetadata(const MigrationList& migrations) {
    if (migrations.empty()) return;
    const std::string latest = migrations.back()->id();
    const long long now = nowMilliseconds();
    executeTransaction([&](sqlite::Connection& db) {
        db.execute("INSERT OR REPLACE INTO sys_metadata (key, value, updated_at) VALUES (?, ?, ?)",
                   {kSchemaVersionKey, latest, now});
    });
}

void SqliteDatabase::markAsDirty() {
    const std::uint64_t value = _changeCounter.fetch_add(1) + 1;
    std::vector<std::shared_ptr<ChangeListener>> listeners;
    {
        std::lock_guard lock(_listenerMutex);
        for (const auto& [id, listener] : _listeners) listeners.push_back(listener);
    }
    // Called outside the listener lock, so a listener may add or remove listeners.
    for (const auto& listener : listeners) (*listener)(value);
}

SqliteDatabase::ListenerId SqliteDatabase::addChangeListener(ChangeListener listener) {
    std::lock_guard lock(_listenerMutex);
    const ListenerId id = _nextListenerId++;
    _listeners.emplace(id, std::make_shared<ChangeListener>(std::move(listener)));
    return id;
}

void SqliteDatabase::removeChangeListener(ListenerId id) {
    std::lock_guard lock(_listenerMutex);
    _listeners.erase(id);
}

// --- Snapshots --------------------------------------------------------------------------------

std::optional<std::string> SqliteDatabase::snapshotKey() const {
    if (!_options.keyProvider) throw StateError("No database key provider is configured.");
    return normalizedKey(_options.keyProvider->preferredKey());
}

void SqliteDatabase::createConsistentBackupSnapshot(const fs::path& path) {
    const auto key = snapshotKey();
    withConnection([&](sqlite::Connection& db) { BackupSnapshot::writeConsistent(db, path, key); });
}

void SqliteDatabase::verifyBackupSnapshot(const fs::path& path) { BackupSnapshot::verify(path, snapshotKey()); }

void SqliteDatabase::checkWholeFile() {
    const auto path = databasePath();
    if (!isOpen() || !path) throw refusalError(RefusalCode::database_not_open);
    auto connection = openOutsideFile(*path, snapshotKey(), sqlite::Connection::OpenMode::ReadOnly);
    try {
        store_soundness::requireWholeFileSound(connection);
    } catch (const DatabaseDamagedError&) {
        _damageSeen = true;
        throw;
    }
}

void SqliteDatabase::startWholeFileCheck(const fs::path& path) {
    {
        std::lock_guard lock(_damageMutex);
        _wholeFileDamage.reset();
    }
    const auto key = snapshotKey();
    _wholeFileCheck.start({
        .open = [path, key] { return openOutsideFile(path, key, sqlite::Connection::OpenMode::ReadOnly); },
        .sound =
            [this] {
                _wholeFileOwed = false;
                SupportLogger::log("SqliteDatabase: The whole-file check after the unclean end passed.");
            },
        .damaged = [this](const std::string& answer) { reportWholeFileDamage(answer); },
        .notRun =
            [](const std::string& reason) {
                // The marker stays: the next opening checks again.
                SupportLogger::log("SqliteDatabase: The whole-file check could not run: " + reason);
            },
    });
}

void SqliteDatabase::reportWholeFileDamage(const std::string& answer) {
    _damageSeen = true;
    SupportLogger::log("SqliteDatabase: The whole-file check after the unclean end found damage: " + answer);
    std::lock_guard calls(_damageCallMutex);
    std::vector<DamageListener> listeners;
    StoreOpenFailure damage{StoreOpenFailure::Kind::Damaged, answer, std::nullopt, databasePath()};
    {
        std::lock_guard lock(_damageMutex);
        _wholeFileDamage = damage;
        for (const auto& [id, listener] : _damageListeners) listeners.push_back(listener);
    }
    for (const auto& listener : listeners) {
        try {
            listener(damage);
        } catch (const std::exception& error) {
            SupportLogger::log(std::string("SqliteDatabase: A damage listener failed: ") + error.what());
        }
    }
}

std::optional<StoreOpenFailure> SqliteDatabase::wholeFileDamage() const {
    std::lock_guard lock(_damageMutex);
    return _wholeFileDamage;
}

SqliteDatabase::ListenerId SqliteDatabase::addDamageListener(DamageListener listener) {
    std::lock_guard calls(_damageCallMutex);
    ListenerId id = 0;
    std::optional<StoreOpenFailure> found;
    {
        std::lock_guard lock(_damageMutex);
        id = _nextDamageListenerId++;
        _damageListeners.emplace(id, listener);
        found = _wholeFileDamage;
    }
    if (found) listener(*found);
    return id;
}

void SqliteDatabase::removeDamageListener(ListenerId id) {
    std::lock_guard calls(_damageCallMutex);
    std::lock_guard lock(_damageMutex);
    _damageListeners.erase(id);
}

void SqliteDatabase::waitForWholeFileCheckForTesting() {
    while (_wholeFileCheck.running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

std::string SqliteDatabase::getBackupSchemaVersion() {
    const auto recorded =
        withConnection([](sqlite::Connection& db) { return BackupSnapshot::recordedSchemaVersion(db); });
    return recorded ? *recorded : BackupSnapshot::newestMigrationId(_options.migrations());
}

void SqliteDatabase::requirePortableBackupOwner() const {
    std::lock_guard lock(_actorMutex);
    BackupSnapshot::requirePortableOwner(_actorHasFullAccess, _actorId);
}

sqlite::Connection SqliteDatabase::openPortableDatabase(const fs::path& path, bool encrypted, bool readOnly) {
    return openOutsideFile(path, encrypted ? snapshotKey() : std::nullopt,
                           readOnly ? sqlite::Connection::OpenMode::ReadOnly
                                    : sqlite::Connection::OpenMode::ReadWriteCreate);
}

sqlite::Connection SqliteDatabase::openOutsideFile(const fs::path& path, const std::optional<std::string>& key,
                                                   sqlite::Connection::OpenMode mode) {
    // The engine's integrity check skips CHECK constraints on a file opened read-only, so a
    // read-only connection is a read-write one that refuses writes.
    const bool readOnly = mode == sqlite::Connection::OpenMode::ReadOnly;
    auto connection = sqlite::Connection::open(path, readOnly ? sqlite::Connection::OpenMode::ReadWrite : mode);
    connection.distrustSchema();
    if (auto usable = normalizedKey(key)) connection.key(*usable);
    if (readOnly) connection.execute("PRAGMA query_only = ON");
    return connection;
}

}  // namespace shelvora
