#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/database/migration.h"
#include "core/database/store_open_failure.h"
#include "core/database/sqlite/background_whole_file_check.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/system_flow.h"
#include "core/utils/clock.h"
#include "core/utils/fair_recursive_mutex.h"

namespace shelvora {

class AccountsModule;
class AcquisitionModule;
class AuditModule;
class DashboardModule;
class DataMigrationModule;
class DataQualityModule;
class LibraryCardModule;
class LibraryLocationModule;
class VisitorModule;
class ReadingRoomModule;
class LegacyMigrationModule;
class LibraryModule;
class MemberModule;
class MigrationRemapModule;
class MemberTypeModule;
class MembershipPlanModule;
class NavigationCountModule;
class NotificationManagementModule;
class CollectionItemModule;
class CollectionMaterialTypeModule;
class InterlibraryLoansModule;
class OrganizationCalendarModule;
class BackgroundExecutor;
class ThreadBackgroundExecutor;
class Clock;
class DatabaseKeyProvider;
class PortableBackupModule;
class PrintLabelModule;
class ReportingModule;
class ScheduledReportingModule;
class StaffAccountModule;
class StaffRoleModule;
class UserModule;

struct SqliteDatabaseOptions {
    // The database file. Empty: "shelvora.sqlite" in the data folder's "local" folder, with a
    // database left directly in the data folder moved there first.
    std::filesystem::path databaseFile;
    // A database at an older location that is moved to databaseFile when that does not exist.
    // Empty with the default databaseFile: "shelvora.sqlite" directly in the data folder; empty
    // with an explicit databaseFile: no older location.
    std::filesystem::path legacyDatabaseFile;
    // Required: where the key comes from.
    std::shared_ptr<DatabaseKeyProvider> keyProvider;
    // The migrations to apply; empty: SqliteMigrationRegistry::all.
    std::function<MigrationList()> migrations;
    // Time source of the migration bookkeeping; empty: the system clock.
    std::shared_ptr<const Clock> clock;
    // Runs the work the store starts itself (automatic membership renewal). Empty: one worker
    // thread the store owns, stopped by shutdown(). Tests give a manual executor.
    std::shared_ptr<BackgroundExecutor> backgroundExecutor;
};

// Why the last init failed inside a migration step.
struct MigrationFailure {
    std::string migrationId;
    std::string message;
};

// The one local store of local mode. It owns the one encrypted SQLCipher connection, serializes
// whole transactions across threads, carries the actor context of the signed-in staff member and
// counts local writes. Domain stores are module objects reached through accessors.
class SqliteDatabase {
public:
    using ChangeListener = std::function<void(std::uint64_t counter)>;
    using ListenerId = std::uint64_t;

    explicit SqliteDatabase(SqliteDatabaseOptions options);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // The process-wide store. configure() runs once, at start-up, before the first instance();
    // instance() before that, or a second configure(), throws StateError.
    static void configure(SqliteDatabaseOptions options);
    static SqliteDatabase& instance();
    // Whether configure() has run (the process's shutdown closes the store only then).
    static bool configured();

    // --- Opening -------------------------------------------------------------------------------

    // Opens, keys (converting a file in the other key state), creates and migrates the database.
    // Single flight: callers arriving while it runs wait for, and share, its outcome. Does nothing
    // when the store is open. On failure the store stays closed and lastInitError() says why.
    void init();
    // Closes the connection (after a running init and the running transaction finish); nothing
    // when not open.
    void close();
    // The store's end: its scheduled catalogue run and its own background work stop (queued work
    // runs until the deadline, the rest is dropped, the worker is joined), then the connection
    // closes. Answers whether its work ended by the deadline. Later background work is dropped.
    bool shutdown(std::chrono::steady_clock::time_point deadline);
    bool isOpen() const;
    // The full path of the database file, once init has resolved it.
    std::optional<std::filesystem::path> databasePath() const;
    // How often the connection has been opened: a module that prepares the connection it is given
    // prepares it again when this changes.
    std::uint64_t openings() const { return _openings.load(); }
    // The message of the last failed init, until an init succeeds.
    std::optional<std::string> lastInitError() const;
    // Set when the last init failed in a migration step (the store is then closed).
    std::optional<MigrationFailure> migrationFailure() const;
    // The last failed init as start-up shows it (its kind, message, failed step and file), until
    // an init succeeds.
    std::optional<StoreOpenFailure> openFailure() const;

    // --- The whole-file check after a session that did not close -------------------------------

    // Such an opening makes only the cheap checks and reads every page afterwards, on a read-only
    // connection of its own, while the store is in use. The session marker stays until that check
    // passes; a close or shutdown interrupts it, and the next opening checks again.
    using DamageListener = std::function<void(const StoreOpenFailure& damage)>;
    // Whether this opening still owes its whole-file check (running, stopped or not yet passed).
    bool wholeFileCheckOwed() const { return _wholeFileOwed.load(); }
    // The damage the check found (kind Damaged), until the next opening.
    std::optional<StoreOpenFailure> wholeFileDamage() const;
    // Called on the check's thread when it finds damage; at once when it has already found some.
    // Removing a listener waits for a call of it under way.
    ListenerId addDamageListener(DamageListener listener);
    void removeDamageListener(ListenerId id);
    // Waits for a running check to reach its verdict (tests).
    void waitForWholeFileCheckForTesting();

    // --- Working with the connection ----------------------------------------------------------

    // Runs the action in one transaction, holding the store's lock from BEGIN to COMMIT or
    // ROLLBACK, so transactions of different threads never interleave. Commits when the action
    // returns; rolls back and rethrows its error unchanged when it throws. A nested call on the
    // same thread runs in a savepoint of the outer transaction. Throws StateError at once when the
    // store is not open (before init has succeeded, or after close). The outermost transaction
    // keeps its statement journals in memory, where the engine undoes a failed savepoint or
    // statement from plain pages; `onFiles` keeps them on the encrypted temporary files instead,
    // for work whose one savepoint may change most of the store's pages.
    enum class StatementJournals { inMemory, onFiles };
    void executeTransaction(const std::function<void(sqlite::Connection&)>& action,
                            StatementJournals journalsPlace = StatementJournals::inMemory);
    // Runs the work once the outermost transaction of this thread has committed (at once when
    // none is open). Work registered inside a transaction or savepoint that rolls back is
    // dropped with it, so a notice never announces a change that did not happen. The work's own
    // failures pass to the committing caller.
    void afterCommit(std::function<void()> work);

    // Refreshes the planner's figures after a large job without holding writers out: the store's
    // lock is taken per table and each table's analysis cut off at a short bound (the rest wait
    // for the next refresh). Nothing when the store is closed or this thread is in a transaction.
    void refreshPlannerStatisticsInShortHolds();

    // Runs fn with the connection under the store's lock (reads, or work that manages its own
    // transaction). Opens the store through init first when it is closed.
    template <typename Fn>
    decltype(auto) withConnection(Fn&& fn) {
        auto lock = lockOpenConnection();
        const StoreClockScope clock(*_options.clock);
        return std::forward<Fn>(fn)(_connection);
    }

    // Runs fn with the connection under the store's lock only when the store is open and this
    // thread is in no transaction; answers whether it ran. Never opens the store, so background
    // work that finds it closed does nothing.
    bool withOpenConnection(const std::function<void(sqlite::Connection&)>& fn);

    // --- Migration bookkeeping ----------------------------------------------------------------

    void ensureMigrationTable();
    std::vector<std::string> getAppliedMigrations();
    void recordMigration(const std::string& id);
    void recordMigration(const std::string& id, sqlite::Connection& executor);

    // --- Actor context ------------------------------------------------------------------------

    // Replaces the whole context. Ids and keys are trimmed, blanks dropped; with full access the
    // permission keys become none. The organization is the session's; without one the store works
    // on its own local organization.
    void setCurrentActorContext(bool hasFullAccess, const std::vector<std::string>& libraryIds,
                                std::optional<std::string> actorId = std::nullopt,
                                std::optional<std::vector<std::string>> permissions = std::nullopt,
                                std::optional<std::string> tenantId = std::nullopt);
    std::optional<std::string> currentActorId() const;
    std::optional<std::string> currentActorTenantId() const;
    // None with full access, else the accessible library ids (sorted).
    std::optional<std::vector<std::string>> currentActorLibraryIds() const;
    // None with full access, else the permission keys (sorted).
    std::optional<std::vector<std::string>> currentActorPermissions() const;
    bool currentActorHasFullAccess() const;
    // Returns when the actor may act on every given library; otherwise throws StateError
    // "The current staff account cannot access this library.".
    void requireCurrentActorLibraryAccess(const std::vector<std::string>& libraryIds) const;
    // Returns when the actor has full access or holds the permission key; otherwise throws
    // StateError "The current staff role cannot perform this action.".
    void requireCurrentActorPermission(std::string_view key) const;
    // The same, also passing while this thread runs one of the given trusted flows (see
    // system_flow.h) on this store.
    void requireCurrentActorPermission(std::string_view key, std::initializer_list<SystemFlow> flows) const;
    // Whether the actor has full access or holds the key; never throws.
    bool currentActorHolds(std::string_view key) const;

    // --- Change counter -----------------------------------------------------------------------

    // Raises the counter by one and calls every listener synchronously on the caller's thread.
    void markAsDirty();
    std::uint64_t changeCounter() const { return _changeCounter.load(); }
    ListenerId addChangeListener(ChangeListener listener);
    void removeChangeListener(ListenerId id);

    // --- Modules ------------------------------------------------------------------------------

    // Made on first use; each module shares this store's connection, actor context and counter.
    AuditModule& audit();
    PortableBackupModule& portableBackup();
    UserModule& users();
    StaffRoleModule& staffRoles();
    StaffAccountModule& staffAccounts();
    LibraryModule& libraries();
    OrganizationCalendarModule& organizationCalendar();
    NotificationManagementModule& notifications();
    CollectionItemModule& collectionItems();
    AccountsModule& accounts();
    CollectionMaterialTypeModule& materialTypes();
    MemberModule& members();
    MemberTypeModule& memberTypes();
    MembershipPlanModule& membershipPlans();
    NavigationCountModule& navigationCounts();
    DashboardModule& dashboard();
    PrintLabelModule& printLabels();
    LibraryCardModule& libraryCards();
    LibraryLocationModule& libraryLocations();
    VisitorModule& visitors();
    ReadingRoomModule& readingRooms();
    DataQualityModule& dataQuality();
    DataMigrationModule& dataMigration();
    ReportingModule& reporting();
    ScheduledReportingModule& scheduledReporting();
    MigrationRemapModule& migrationRemap();
    LegacyMigrationModule& legacyMigration();
    AcquisitionModule& acquisitions();
    InterlibraryLoansModule& interlibraryLoans();

    // --- Snapshots (their work is in backup_snapshot.cpp) ------------------------------------

    // Writes an encrypted copy of the live database (under the database key) to path, replacing a
    // file there. Throws StateError "The database engine did not create a backup snapshot." when
    // no non-empty file results; engine errors pass unchanged.
    void createConsistentBackupSnapshot(const std::filesystem::path& path);
    // Opens the file with the database key and runs the integrity check. Throws StateError
    // "The database snapshot is missing or empty." or "Database integrity verification failed:
    // <answer>"; a key that does not fit throws the engine's error.
    void verifyBackupSnapshot(const std::filesystem::path& path);
    // Reads every page of the live file on a connection of its own, so the store's lock is not
    // held while it runs (minutes for a large library). Throws DatabaseDamagedError when the
    // engine finds damage; the session then ends marked unclean, so the next start checks the file
    // again and offers the repair. StateError when the store is not open.
    void checkWholeFile();
    // The live database's "schema_version", else the id of this build's newest migration.
    std::string getBackupSchemaVersion();
    // Throws PortableBackupException "portable_backup_owner_required" unless the actor has full
    // access and an id.
    void requirePortableBackupOwner() const;
    // Opens the file, keyed with the database key when encrypted, else with no key at all; read
    // only when asked, else read-write and created when missing. Portable files may come from
    // elsewhere, so the connection does not trust the file's schema (see openOutsideFile). The
    // caller closes the connection.
    sqlite::Connection openPortableDatabase(const std::filesystem::path& path, bool encrypted = false,
                                            bool readOnly = false);
    // Opens a database file that comes from outside this installation (a backup or restore
    // candidate) to check or prepare it: keyed when a key is given, and with the file's schema
    // distrusted (sqlite::Connection::distrustSchema), so no function its triggers, views or
    // checks name runs unless it is harmless. With ReadOnly the connection refuses every write.
    // Nothing is read yet.
    static sqlite::Connection openOutsideFile(const std::filesystem::path& path, const std::optional<std::string>& key,
                                              sqlite::Connection::OpenMode mode);

    // --- Opening steps, shared with the snapshot operations -----------------------------------

    struct VersionSteps {
        int version = 0;
        std::function<void(sqlite::Connection&, int version)> onCreate;
        std::function<void(sqlite::Connection&, int oldVersion, int newVersion)> onUpgrade;
    };
    // Opens (creating) the file and keys it before anything else; with steps, creates or upgrades
    // the schema and stores the version in one transaction.
    static sqlite::Connection openWithKey(const std::filesystem::path& path,
                                          const std::optional<std::string>& key,
                                          const std::optional<VersionSteps>& steps = std::nullopt);
    // Opens an existing file with the key and proves that the key fits; throws when it does not.
    static sqlite::Connection tryOpen(const std::filesystem::path& path, const std::optional<std::string>& key);
    // Rewrites the file from one key state into another through "<path>.tmp". The original is
    // replaced only by a complete export that opens with the target key; on failure it is
    // untouched.
    static void migrateDatabaseEncryption(const std::filesystem::path& path,
                                          const std::optional<std::string>& currentKey,
                                          const std::optional<std::string>& targetKey);

    // Now, by the store's clock, in milliseconds since the epoch (bookkeeping times).
    long long nowMilliseconds() const;

    // Test seam: how many callers are waiting for a running init.
    int initWaiterCountForTesting() const;

    // The time source every store reads "now" from (SqliteDatabaseOptions.clock).
    const Clock& clock() const { return *_options.clock; }
    // Where the store's modules post the work they start themselves
    // (SqliteDatabaseOptions.backgroundExecutor).
    BackgroundExecutor& backgroundWork();

private:
    // close(), with the planner's figures refreshed first when asked. The destructor does not ask:
    // it may run while the process exits, after the cipher's library has been torn down, when no
    // page may be read any more.
    void closeStore(bool refreshStatistics);
    enum class State { Closed, Initializing, Open };

    std::unique_lock<FairRecursiveMutex> lockOpenConnection();
    bool stateAllowsThisThread() const;
    // Requires _lock: throws StateError unless this thread may use the connection.
    void requireUsable() const;
    // shutdown() without the close: answers whether the store's own work ended by the deadline.
    bool stopBackgroundWork(std::chrono::steady_clock::time_point deadline);
    void initDatabase();
    // Opens a non-empty file with the preferred key, converting one in the other key state. A file
    // that opens with neither key, fails its check or was written by a newer build is refused with
    // a typed error before anything is written to it.
    sqlite::Connection openExistingFile(const std::filesystem::path& path,
                                        const std::optional<std::string>& preferredKey,
                                        const std::vector<std::optional<std::string>>& otherKeys,
                                        const std::function<const MigrationList&()>& migrations);
    std::filesystem::path resolveDatabasePath();
    // Starts the whole-file check this opening owes.
    void startWholeFileCheck(const std::filesystem::path& path);
    void reportWholeFileDamage(const std::string& answer);
    void relocateLegacyDatabaseIfNeeded(const std::filesystem::path& target,
                                        const std::filesystem::path& legacy);
    void runMigrations(const MigrationList& migrations);
    void recordSchemaMetadata(const MigrationList& migrations);
    // The database key for snapshot files (nothing: unencrypted).
    std::optional<std::string> snapshotKey() const;

    SqliteDatabaseOptions _options;
    // Guards the creation of the store's own background worker.
    std::mutex _backgroundMutex;
    std::shared_ptr<ThreadBackgroundExecutor> _ownBackground;
    bool _backgroundStopped = false;

    // The store's lock: held for a whole transaction and for withConnection; handed over in the
    // order threads ask, so a worker's back-to-back transactions let a waiting screen in between.
    mutable FairRecursiveMutex _lock;
    sqlite::Connection _connection;
    int _transactionDepth = 0;
    // Work waiting for the outermost commit (afterCommit), guarded by _lock.
    std::vector<std::function<void()>> _afterCommit;
    // Set when a statement met a damaged page; the next opening then checks the whole file.
    std::atomic<bool> _damageSeen{false};
    // Set by an opening after a session that did not close, until its whole-file check passes.
    std::atomic<bool> _wholeFileOwed{false};
    store_soundness::BackgroundWholeFileCheck _wholeFileCheck;
    // The check's finding and who hears of it (_damageMutex); a listener is called holding
    // _damageCallMutex, which a removal takes first.
    std::mutex _damageCallMutex;
    mutable std::mutex _damageMutex;
    std::optional<StoreOpenFailure> _wholeFileDamage;
    std::map<ListenerId, DamageListener> _damageListeners;
    ListenerId _nextDamageListenerId = 1;

    // Guards the opening state below (taken after _lock when both are held).
    mutable std::mutex _stateMutex;
    State _state = State::Closed;
    std::thread::id _initThread;
    std::shared_future<void> _pendingInit;
    int _initWaiters = 0;
    std::optional<std::filesystem::path> _databasePath;
    std::optional<std::string> _lastInitError;
    StoreOpenFailure::Kind _lastInitKind = StoreOpenFailure::Kind::Other;
    std::optional<MigrationFailure> _migrationFailure;

    mutable std::mutex _actorMutex;
    std::optional<std::string> _actorId;
    std::optional<std::string> _actorTenantId;
    std::set<std::string> _actorLibraryIds;
    std::optional<std::set<std::string>> _actorPermissions = std::set<std::string>();
    bool _actorHasFullAccess = false;

    std::atomic<std::uint64_t> _changeCounter{0};
    std::atomic<std::uint64_t> _openings{0};
    std::mutex _listenerMutex;
    std::map<ListenerId, std::shared_ptr<ChangeListener>> _listeners;
    ListenerId _nextListenerId = 1;

    std::once_flag _auditOnce;
    std::unique_ptr<AuditModule> _audit;
    std::once_flag _portableBackupOnce;
    std::unique_ptr<PortableBackupModule> _portableBackup;
    std::once_flag _usersOnce;
    std::unique_ptr<UserModule> _users;
    std::once_flag _staffRolesOnce;
    std::unique_ptr<StaffRoleModule> _staffRoles;
    std::once_flag _staffAccountsOnce;
    std::unique_ptr<StaffAccountModule> _staffAccounts;
    std::once_flag _librariesOnce;
    std::unique_ptr<LibraryModule> _libraries;
    std::once_flag _organizationCalendarOnce;
    std::unique_ptr<OrganizationCalendarModule> _organizationCalendar;
    std::once_flag _collectionItemsOnce;
    std::unique_ptr<CollectionItemModule> _collectionItems;
    std::once_flag _materialTypesOnce;
    std::unique_ptr<CollectionMaterialTypeModule> _materialTypes;
    std::once_flag _notificationsOnce;
    std::unique_ptr<NotificationManagementModule> _notifications;
    std::once_flag _accountsOnce;
    std::unique_ptr<AccountsModule> _accounts;
    std::once_flag _membersOnce;
    std::unique_ptr<MemberModule> _members;
    std::once_flag _memberTypesOnce;
    std::unique_ptr<MemberTypeModule> _memberTypes;
    std::once_flag _membershipPlansOnce;
    std::unique_ptr<MembershipPlanModule> _membershipPlans;
    std::once_flag _navigationCountsOnce;
    std::unique_ptr<NavigationCountModule> _navigationCounts;
    std::once_flag _dashboardOnce;
    std::unique_ptr<DashboardModule> _dashboard;
    std::once_flag _printLabelsOnce;
    std::unique_ptr<PrintLabelModule> _printLabels;
    std::once_flag _libraryCardsOnce;
    std::unique_ptr<LibraryCardModule> _libraryCards;
    std::once_flag _libraryLocationsOnce;
    std::unique_ptr<LibraryLocationModule> _libraryLocations;
    std::once_flag _visitorsOnce;
    std::unique_ptr<VisitorModule> _visitors;
    std::once_flag _dataMigrationOnce;
    std::unique_ptr<DataMigrationModule> _dataMigration;
    std::once_flag _dataQualityOnce;
    std::unique_ptr<DataQualityModule> _dataQuality;
    std::once_flag _readingRoomsOnce;
    std::unique_ptr<ReadingRoomModule> _readingRooms;
    std::once_flag _reportingOnce;
    std::unique_ptr<ReportingModule> _reporting;
    std::once_flag _scheduledReportingOnce;
    std::unique_ptr<ScheduledReportingModule> _scheduledReporting;
    std::once_flag _migrationRemapOnce;
    std::unique_ptr<MigrationRemapModule> _migrationRemap;
    std::once_flag _legacyMigrationOnce;
    std::unique_ptr<LegacyMigrationModule> _legacyMigration;
    std::once_flag _acquisitionsOnce;
    std::unique_ptr<AcquisitionModule> _acquisitions;
    std::once_flag _interlibraryLoansOnce;
    std::unique_ptr<InterlibraryLoansModule> _interlibraryLoans;
};

}  // namespace shelvora
