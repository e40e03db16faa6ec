#include "core/database/sqlite/sqlite_database.h"

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include "core/config/env.h"
#include "core/database/store_open_failure.h"
#include "core/database/sqlite/database_key_provider.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "core/database/sqlite/background_whole_file_check.h"
#include "core/database/sqlite/store_soundness.h"
#include "core/errors/errors.h"
#include "core/services/credential_store.h"
#include "core/services/file_credential_store.h"
#include "core/services/installation_key_store.h"
#include "core/utils/base64.h"
#include "core/utils/support_logger.h"
#include "store_test_support.h"
#include "support/memory_credential_store.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace shelvora::testing;

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A database with one table of rows, in the given key state.
void makeDatabase(const fs::path& file, const std::optional<std::string>& key, int rows = 3) {
    auto db = openDirect(file, key);
    db.execute("CREATE TABLE books (title TEXT)");
    for (int i = 0; i < rows; ++i) db.execute("INSERT INTO books (title) VALUES (?)", {"Book " + std::to_string(i)});
    db.execute("PRAGMA user_version = 18");
}

long long count(sqlite::Connection& db, const std::string& sql) {
    return db.queryValue(sql)->toJson().get<long long>();
}

class SqliteDatabaseOpenTest : public ::testing::Test {
protected:
    fs::path databaseFile() const { return _data.root() / "store" / "shelvora.sqlite"; }
    std::shared_ptr<FixedKeyProvider> keys(std::optional<std::string> key = kKeyA) {
        return std::make_shared<FixedKeyProvider>(std::move(key));
    }

    IsolatedDataFolder _data;
    ScopedEnvironment _noDeploymentKey{env::kDatabaseKey, std::nullopt};
};

TEST_F(SqliteDatabaseOpenTest, MissingAndEmptyFilesAreCreatedKeyedAtTheBaseline) {
    for (const bool emptyFileFirst : {false, true}) {
        SCOPED_TRACE(emptyFileFirst ? "0-byte file" : "no file");
        fs::create_directories(databaseFile().parent_path());
        fs::remove(databaseFile());
        if (emptyFileFirst) writeBytes(databaseFile(), "");

        {
            SqliteDatabase store(storeOptions(databaseFile(), keys()));
            store.init();
            EXPECT_TRUE(store.isOpen());
            EXPECT_EQ(store.databasePath(), databaseFile());
        }
        EXPECT_GT(fs::file_size(databaseFile()), 0u);
        auto plain = openDirect(databaseFile(), std::nullopt);
        EXPECT_FALSE(plain.isReadable());
        auto db = openDirect(databaseFile(), kKeyA);
        ASSERT_TRUE(db.isReadable());
        EXPECT_EQ(count(db, "PRAGMA user_version"), 18);
        EXPECT_TRUE(db.tableExists("users"));
        EXPECT_TRUE(db.tableExists("audit_logs"));
        EXPECT_EQ(db.queryValue("SELECT value FROM sys_metadata WHERE key = 'schema_version'")->toJson(),
                  SqliteMigrationRegistry::latestId());
        EXPECT_EQ(count(db, "SELECT count(*) FROM migrations"),
                  static_cast<long long>(SqliteMigrationRegistry::all().size()));
    }
}

TEST_F(SqliteDatabaseOpenTest, SupportLogRecordsOpeningCreationAndRelocation) {
    // Default location: the "local" folder of the data folder, with the older location beside it.
    fs::create_directories(_data.dataDirectory());
    writeBytes(_data.dataDirectory() / SupportLogger::kMarkerFileName, "");
    SupportLogger::init();
    makeDatabase(_data.dataDirectory() / "shelvora.sqlite", kKeyA);

    SqliteDatabaseOptions options;
    options.keyProvider = keys();
    SqliteDatabase store(options);
    store.init();
    const fs::path target = _data.dataDirectory() / "local" / "shelvora.sqlite";
    EXPECT_EQ(store.databasePath(), target);
    EXPECT_FALSE(fs::exists(_data.dataDirectory() / "shelvora.sqlite"));
    store.close();

    const std::string log = fileBytes(_data.dataDirectory() / SupportLogger::kLogFileName);
    EXPECT_NE(log.find("SqliteDatabase: Relocated local database to " + target.string()), std::string::npos);
    EXPECT_NE(log.find("SqliteDatabase: Initializing database at " + target.string()), std::string::npos);
    EXPECT_EQ(log.find("Creating NEW database file"), std::string::npos);  // the moved file was used

    fs::remove(target);
    store.init();
    EXPECT_NE(fileBytes(_data.dataDirectory() / SupportLogger::kLogFileName)
                  .find("SqliteDatabase: Creating NEW database file at " + target.string()),
              std::string::npos);
}

TEST_F(SqliteDatabaseOpenTest, UnencryptedFileIsRekeyedWithRowsIntact) {
    fs::create_directories(databaseFile().parent_path());
    // The newest rows sit only in the write-ahead log, so the conversion must checkpoint first.
    const fs::path staging = _data.root() / "staging.sqlite";
    {
        auto live = openDirect(staging, std::nullopt);
        live.execute("PRAGMA journal_mode = WAL");
        live.execute("PRAGMA wal_autocheckpoint = 0");
        makeDatabase(staging, std::nullopt, 0);
        live.execute("INSERT INTO books (title) VALUES ('only in the log')");
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::copy_file(staging.string() + suffix, databaseFile().string() + suffix);
        }
    }
    // Leftovers of an interrupted earlier conversion.
    writeBytes(databaseFile().string() + ".tmp", "stale partial export");
    writeBytes(databaseFile().string() + ".tmp-journal", "stale journal of the export");

    {
        SqliteDatabase store(storeOptions(databaseFile(), keys()));
        store.init();
        store.withConnection([](sqlite::Connection& db) {
            EXPECT_EQ(db.queryValue("SELECT title FROM books")->toJson(), "only in the log");
        });
    }
    EXPECT_FALSE(fs::exists(databaseFile().string() + ".tmp"));
    EXPECT_FALSE(fs::exists(databaseFile().string() + ".tmp-journal"));

    auto plain = openDirect(databaseFile(), std::nullopt);
    EXPECT_FALSE(plain.isReadable());
    auto db = openDirect(databaseFile(), kKeyA);
    ASSERT_TRUE(db.isReadable());
    EXPECT_EQ(count(db, "SELECT count(*) FROM books"), 1);
    EXPECT_EQ(count(db, "PRAGMA user_version"), 18);  // the export keeps the stored version
    EXPECT_EQ(db.queryValue("PRAGMA quick_check")->toJson(), "ok");
}

// Every file of the folder with its bytes: the database and whatever companions it has.
std::map<std::string, std::string> folderBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = fileBytes(entry.path());
    return files;
}

void truncateToHalf(const fs::path& file) {
    const auto size = fs::file_size(file);
    fs::resize_file(file, size / 2);
}

// Overwrites one page in the middle of the file with other bytes.
// A books table of about a thousand pages, several times the whole schema, so that the middle of
// the file lies among its leaves, which no cheap opening check reads.
void fillBooksPastTheSchema(sqlite::Connection& db) {
    db.execute("CREATE TABLE books (title TEXT)");
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
               "INSERT INTO books (title) SELECT hex(zeroblob(1500)) FROM n");
}

void damageMiddlePage(const fs::path& file) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(fs::file_size(file) / 2 / 4096 * 4096));
    out << std::string(4096, '\x5a');
}

// Overwrites the file's last page: the newest leaf of the table written last.
void damageLastPage(const fs::path& file) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>((fs::file_size(file) / 4096 - 1) * 4096));
    out << std::string(4096, '\x5a');
}

TEST_F(SqliteDatabaseOpenTest, FilesThatDoNotOpenRaiseTheirTypedErrorAndStayByteIdentical) {
    using Kind = StoreOpenFailure::Kind;
    const MigrationList migrations{migration("2026_01_01_000001_first"), migration("2026_01_01_000002_second")};
    // A database as this build leaves it (baseline, migrations, write-ahead log mode), with the key
    // given, then changed by `change`.
    const auto storeFile = [&](std::optional<std::string> key, const std::function<void()>& change) {
        auto options = storeOptions(databaseFile(), keys(key));
        options.migrations = [migrations] { return migrations; };
        {
            SqliteDatabase store(options);
            store.init();
            store.withConnection([](sqlite::Connection& db) {
                db.execute("CREATE TABLE books (title TEXT)");
                for (int i = 0; i < 200; ++i) db.execute("INSERT INTO books (title) VALUES (?)", {std::string(300, 'x')});
            });
        }
        change();
    };
    const auto newerSchema = [&](std::optional<std::string> key) {
        return [this, key] {
            auto db = openDirect(databaseFile(), key);
            db.execute("UPDATE sys_metadata SET value = '2099_01_01_000001_future' WHERE key = 'schema_version'");
        };
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        Kind kind;
    };
    const std::vector<Case> cases{
        {"another key", [&] { makeDatabase(databaseFile(), kKeyB); }, Kind::Unreadable},
        {"garbage", [&] { writeBytes(databaseFile(), std::string(3 * 4096, '\x7f') + "not a database"); }, Kind::Unreadable},
        {"truncated", [&] { storeFile(kKeyA, [&] { truncateToHalf(databaseFile()); }); }, Kind::Damaged},
        // In the other key state it would be re-keyed: it must be refused before that.
        {"truncated, unencrypted", [&] { storeFile(std::nullopt, [&] { truncateToHalf(databaseFile()); }); }, Kind::Damaged},
        // The cheap check of an ordinary opening reads the newest pages of every table.
        {"newest page damaged after a clean session", [&] { storeFile(kKeyA, [&] { damageLastPage(databaseFile()); }); },
         Kind::Damaged},
        {"newer schema", [&] { storeFile(kKeyA, newerSchema(kKeyA)); }, Kind::NewerSchema},
        {"newer schema, unencrypted", [&] { storeFile(std::nullopt, newerSchema(std::nullopt)); }, Kind::NewerSchema},
    };

    fs::create_directories(_data.dataDirectory());
    writeBytes(_data.dataDirectory() / SupportLogger::kMarkerFileName, "");
    SupportLogger::init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(databaseFile().parent_path());
        fs::create_directories(databaseFile().parent_path());
        c.make();
        fs::remove(_data.dataDirectory() / SupportLogger::kLogFileName);
        const auto before = folderBytes(databaseFile().parent_path());

        auto options = storeOptions(databaseFile(), keys(kKeyA));
        options.migrations = [migrations] { return migrations; };
        SqliteDatabase store(options);
        switch (c.kind) {
            case Kind::Unreadable: EXPECT_THROW(store.init(), DatabaseUnreadableError); break;
            case Kind::Damaged: EXPECT_THROW(store.init(), DatabaseDamagedError); break;
            default: EXPECT_THROW(store.init(), NewerSchemaError); break;
        }
        EXPECT_FALSE(store.isOpen());
        EXPECT_THROW(store.executeTransaction([](sqlite::Connection&) {}), StateError);
        const auto failure = store.openFailure();
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind, c.kind);
        EXPECT_EQ(failure->message, store.lastInitError());
        EXPECT_EQ(failure->databasePath, databaseFile());

        // Nothing created, re-keyed or written, and no companion left behind or changed.
        EXPECT_EQ(folderBytes(databaseFile().parent_path()), before);
        EXPECT_EQ(fileBytes(_data.dataDirectory() / SupportLogger::kLogFileName).find("Creating NEW database file"),
                  std::string::npos);
    }
}

// How many statements the connection holds prepared whose text is `sql`.
int preparedCopiesOf(sqlite::Connection& db, const std::string& sql) {
    int copies = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s != nullptr; s = sqlite3_next_stmt(db.handle(), s)) {
        copies += sql == sqlite3_sql(s);
    }
    return copies;
}

// The store compiles a statement once per connection, however many holds of its lock run it (a
// range read per range), and closing lets the statements go with the connection: the file opens
// again and the same statement answers as before.
TEST_F(SqliteDatabaseOpenTest, AStatementRunInManyHoldsIsCompiledOnceAndClosingLetsItGo) {
    seedMigratedStore(databaseFile(), kKeyA);
    const std::string sql = "SELECT count(*) FROM sqlite_master WHERE type = ?";
    SqliteDatabase store(storeOptions(databaseFile(), keys()));
    for (int opening = 0; opening < 2; ++opening) {
        store.init();
        long long first = -1;
        for (int hold = 0; hold < 3; ++hold) {
            store.withConnection([&](sqlite::Connection& db) {
                const long long tables = count(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
                const auto answer = db.queryValue(sql, {"table"})->toJson().get<long long>();
                EXPECT_EQ(answer, tables);
                if (first < 0) first = answer;
                EXPECT_EQ(answer, first);
                EXPECT_EQ(preparedCopiesOf(db, sql), 1) << "hold " << hold;
            });
        }
        store.close();
    }
}

// After a session that did not close the opening makes only the cheap checks; the whole file is
// read afterwards on a connection of its own while the store is in use. Damage it finds reaches
// the listeners (one added later hears it at once) and keeps the marker, so the next start checks
// again; a sound file's marker goes with the clean close.
TEST_F(SqliteDatabaseOpenTest, AfterASessionThatDidNotCloseTheWholeFileIsCheckedOnceTheStoreIsOpen) {
    const fs::path marker = store_soundness::sessionMarkerPath(databaseFile());
    const auto options = [&] { return storeOptions(databaseFile(), keys(kKeyA)); };
    {
        SqliteDatabase store(options());
        store.init();
        EXPECT_TRUE(fs::exists(marker));
        EXPECT_FALSE(store.wholeFileCheckOwed());  // a clean start owes none
        store.withConnection([](sqlite::Connection& db) { fillBooksPastTheSchema(db); });
    }
    EXPECT_FALSE(fs::exists(marker));

    // A sound file after a crash: the check passes and the clean close removes the marker.
    writeBytes(marker, "");
    {
        SqliteDatabase store(options());
        std::vector<StoreOpenFailure> heard;
        store.addDamageListener([&](const StoreOpenFailure& damage) { heard.push_back(damage); });
        store.init();
        store.waitForWholeFileCheckForTesting();
        EXPECT_FALSE(store.wholeFileCheckOwed());
        EXPECT_FALSE(store.wholeFileDamage().has_value());
        EXPECT_TRUE(heard.empty());
    }
    EXPECT_FALSE(fs::exists(marker));

    // A page in the middle that no cheap check reads: an ordinary opening does not look at it.
    damageMiddlePage(databaseFile());
    {
        SqliteDatabase store(options());
        EXPECT_NO_THROW(store.init());
        EXPECT_FALSE(store.wholeFileCheckOwed());
    }
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "the start after the crash" : "the start after that");
        // The same file after a crash: the store opens, and the background check finds the damage.
        if (start == 0) writeBytes(marker, "");
        SqliteDatabase store(options());
        std::mutex heardMutex;
        std::vector<StoreOpenFailure> heard;
        store.addDamageListener([&](const StoreOpenFailure& damage) {
            std::lock_guard lock(heardMutex);
            heard.push_back(damage);
        });
        ASSERT_NO_THROW(store.init());
        EXPECT_TRUE(store.isOpen());
        store.waitForWholeFileCheckForTesting();
        {
            std::lock_guard lock(heardMutex);
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].kind, StoreOpenFailure::Kind::Damaged);
            EXPECT_EQ(heard[0].databasePath, databaseFile());
            EXPECT_NE(heard[0].message.find("damaged"), std::string::npos) << heard[0].message;
        }
        ASSERT_TRUE(store.wholeFileDamage().has_value());
        EXPECT_EQ(store.wholeFileDamage()->message, heard[0].message);
        int lateHeard = 0;
        const auto late = store.addDamageListener([&](const StoreOpenFailure&) { ++lateHeard; });
        EXPECT_EQ(lateHeard, 1);
        store.removeDamageListener(late);
        EXPECT_FALSE(store.openFailure().has_value());  // the opening itself succeeded
        store.close();
        EXPECT_TRUE(fs::exists(marker));  // the next start checks again
    }
}

// A close or shutdown interrupts a running check: it reaches no verdict, so the file stays owed its
// check.
TEST_F(SqliteDatabaseOpenTest, AWholeFileCheckStoppedMidwayReachesNoVerdict) {
    fs::create_directories(databaseFile().parent_path());
    {
        auto db = openDirect(databaseFile(), kKeyA);
        fillBooksPastTheSchema(db);
    }
    std::atomic<bool> reading = false;
    std::atomic<int> verdicts = 0;
    store_soundness::BackgroundWholeFileCheck check;
    check.start({
        .open =
            [&] {
                auto db = openDirect(databaseFile(), kKeyA);
                // Slowed down, so that the stop below always meets the check mid-way.
                sqlite3_progress_handler(
                    db.handle(), 50,
                    [](void* flag) {
                        static_cast<std::atomic<bool>*>(flag)->store(true);
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        return 0;
                    },
                    &reading);
                return db;
            },
        .sound = [&] { ++verdicts; },
        .damaged = [&](const std::string&) { ++verdicts; },
        .notRun = [&](const std::string&) { ++verdicts; },
    });
    while (!reading.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(check.running());
    check.stop();
    EXPECT_FALSE(check.running());
    EXPECT_EQ(verdicts.load(), 0);
}

TEST_F(SqliteDatabaseOpenTest, TheOnDemandCheckReadsTheWholeFileAndDamageItFindsIsRepairedAtTheNextStart) {
    const fs::path marker = store_soundness::sessionMarkerPath(databaseFile());
    const auto options = [&] { return storeOptions(databaseFile(), keys(kKeyA)); };
    {
        SqliteDatabase store(options());
        EXPECT_THROW(store.checkWholeFile(), StateError);  // not open yet
        store.init();
        store.withConnection([](sqlite::Connection& db) { fillBooksPastTheSchema(db); });
        EXPECT_NO_THROW(store.checkWholeFile());
    }
    damageMiddlePage(databaseFile());
    {
        SqliteDatabase store(options());
        ASSERT_NO_THROW(store.init());  // an ordinary opening does not read that page
        EXPECT_THROW(store.checkWholeFile(), DatabaseDamagedError);
        // The store stays usable for the rest of the session.
        EXPECT_NO_THROW(store.withConnection([](sqlite::Connection& db) { db.queryValue("SELECT 1"); }));
    }
    EXPECT_TRUE(fs::exists(marker));
    SqliteDatabase store(options());
    ASSERT_NO_THROW(store.init());
    store.waitForWholeFileCheckForTesting();
    ASSERT_TRUE(store.wholeFileDamage().has_value());
    EXPECT_EQ(store.wholeFileDamage()->kind, StoreOpenFailure::Kind::Damaged);
}

TEST_F(SqliteDatabaseOpenTest, AFailedMigrationIsReportedWithItsStepUntilAnOpeningSucceeds) {
    bool broken = true;
    auto options = storeOptions(databaseFile(), keys());
    options.migrations = [&broken] {
        return MigrationList{migration("2026_01_01_000001_step", [&broken](sqlite::Connection&) {
            if (broken) throw std::runtime_error("no such column: shelf");
        })};
    };
    SqliteDatabase store(options);
    EXPECT_THROW(store.init(), std::runtime_error);
    auto failure = store.openFailure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, StoreOpenFailure::Kind::MigrationFailed);
    EXPECT_EQ(failure->migrationId, "2026_01_01_000001_step");
    EXPECT_EQ(failure->message, "no such column: shelf");

    broken = false;
    store.init();
    EXPECT_FALSE(store.openFailure().has_value());
    EXPECT_FALSE(store.migrationFailure().has_value());
}

TEST_F(SqliteDatabaseOpenTest, LegacyLocationMovesWithItsCompanionsOnlyWhenTheTargetIsMissing) {
    const fs::path legacy = _data.root() / "shelvora.sqlite";
    // A live database whose last row is only in its log: the log must travel with the file.
    const fs::path staging = _data.root() / "staging.sqlite";
    auto live = openDirect(staging, kKeyA);
    live.execute("PRAGMA journal_mode = WAL");
    live.execute("PRAGMA wal_autocheckpoint = 0");
    live.execute("CREATE TABLE books (title TEXT)");
    live.execute("INSERT INTO books (title) VALUES ('in the log')");
    for (const char* suffix : {"", "-wal", "-shm"}) fs::copy_file(staging.string() + suffix, legacy.string() + suffix);
    live.close();

    SqliteDatabaseOptions options = storeOptions(databaseFile(), keys());
    options.legacyDatabaseFile = legacy;
    {
        SqliteDatabase store(options);
        store.init();
        store.withConnection([](sqlite::Connection& db) {
            EXPECT_EQ(db.queryValue("SELECT title FROM books")->toJson(), "in the log");
        });
    }
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_FALSE(fs::exists(legacy.string() + suffix)) << suffix;

    // With both present nothing moves and the older file stays where it is.
    makeDatabase(legacy, kKeyA, 5);
    const std::string legacyBytes = fileBytes(legacy);
    {
        SqliteDatabase store(options);
        store.init();
        store.withConnection([](sqlite::Connection& db) {
            EXPECT_EQ(count(db, "SELECT count(*) FROM books"), 1);
        });
    }
    EXPECT_EQ(fileBytes(legacy), legacyBytes);
}

TEST_F(SqliteDatabaseOpenTest, ConcurrentInitCallsShareOneOpening) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "succeeding");
        fs::remove_all(databaseFile().parent_path());
        auto provider = keys();
        SqliteDatabase store(storeOptions(databaseFile(), provider));
        provider->holdNextCall();
        if (fails) provider->failWith("credential store unavailable");

        std::optional<std::string> firstError;
        std::optional<std::string> secondError;
        auto run = [&store](std::optional<std::string>& error) {
            try {
                store.init();
            } catch (const std::exception& e) {
                error = e.what();
            }
        };
        std::thread first(run, std::ref(firstError));
        provider->waitUntilHeld();
        std::thread second(run, std::ref(secondError));
        ASSERT_TRUE(eventually([&] { return store.initWaiterCountForTesting() == 1; }));
        provider->release();
        first.join();
        second.join();

        EXPECT_EQ(provider->calls.load(), 1);  // one opening for both callers
        EXPECT_EQ(firstError, secondError);
        EXPECT_EQ(store.isOpen(), !fails);
        if (fails) {
            EXPECT_EQ(firstError, "credential store unavailable");
            EXPECT_EQ(store.lastInitError(), "credential store unavailable");
            // Nothing is retried by itself; the next call starts a new opening.
            provider->failWith(std::nullopt);
            store.init();
            EXPECT_EQ(provider->calls.load(), 2);
            EXPECT_FALSE(store.lastInitError().has_value());
        } else {
            store.init();  // open: does nothing
            EXPECT_EQ(provider->calls.load(), 1);
        }
    }
}

// The installation's key stores: a keychain (in memory, and able to stop answering) and the key file.
struct KeyStores {
    explicit KeyStores(const fs::path& folder)
        : keychain(std::make_shared<MemoryCredentialStore>()),
          keyFile(std::make_shared<FileCredentialStore>(folder / "credentials.json")),
          provider(std::make_shared<DatabaseKeyProvider>(std::make_shared<InstallationKeyStore>(keychain, keyFile))) {}

    std::shared_ptr<MemoryCredentialStore> keychain;
    std::shared_ptr<FileCredentialStore> keyFile;
    std::shared_ptr<DatabaseKeyProvider> provider;
};

constexpr const char* kKeyName = DatabaseKeyProvider::kCredentialName;

TEST(DatabaseKeyProvider, DeploymentPassphraseElseOneRawInstallationKey) {
    TemporaryDirectory dir;
    KeyStores stores(dir.path());
    {
        ScopedEnvironment deployment(env::kDatabaseKey, "  deployment key  ");
        const auto keys = stores.provider->keys(false);
        EXPECT_EQ(keys.preferred, "deployment key");  // a passphrase: the engine derives its key
        EXPECT_FALSE(keys.former);
        EXPECT_TRUE(stores.keychain->entries().empty());
    }
    ScopedEnvironment none(env::kDatabaseKey, std::nullopt);
    const auto keys = stores.provider->keys(false);
    const std::string secret = stores.keychain->entries().at(kKeyName);
    ASSERT_EQ(secret.rfind("base64:", 0), 0u);
    // The random 256-bit secret reaches the engine as a raw key; its text is the earlier form.
    EXPECT_EQ(keys.preferred, "x'" + hexEncodeLower(*base64Decode(secret.substr(7))) + "'");
    EXPECT_EQ(keys.preferred->size(), 3u + 64u);
    EXPECT_EQ(keys.former, secret);
    EXPECT_EQ(stores.provider->keys(true).preferred, keys.preferred);

    // A store that cannot be reached, or none at all, never yields "no key" (an unencrypted file).
    stores.keychain->failAll(true);
    EXPECT_THROW(stores.provider->keys(true), CredentialStoreError);
    DatabaseKeyProvider withoutStore(nullptr);
    EXPECT_THROW(withoutStore.keys(false), StateError);
}

// One start of the application: opens the store, adds a note and answers how many there are.
long long startAndAddNote(const fs::path& file, const std::shared_ptr<DatabaseKeyProvider>& provider) {
    SqliteDatabase store(storeOptions(file, provider));
    store.init();
    long long notes = 0;
    store.executeTransaction([&](sqlite::Connection& db) {
        db.execute("CREATE TABLE IF NOT EXISTS notes (body TEXT)");
        db.execute("INSERT INTO notes (body) VALUES ('kept')");
        notes = count(db, "SELECT count(*) FROM notes");
    });
    return notes;
}

TEST_F(SqliteDatabaseOpenTest, KeychainAppearingOrVanishingBetweenStartsStillOpensTheDatabase) {
    KeyStores stores(_data.root() / "config");
    // The first start finds no keychain: the key goes to the key file and stays there.
    long long expected = 0;
    for (const bool keychainAnswers : {false, true, false, true}) {
        SCOPED_TRACE(keychainAnswers ? "keychain answers" : "no keychain");
        stores.keychain->failAll(!keychainAnswers);
        EXPECT_EQ(startAndAddNote(databaseFile(), stores.provider), ++expected);
    }
    stores.keychain->failAll(false);
    EXPECT_TRUE(stores.keychain->entries().empty());
    auto plain = openDirect(databaseFile(), std::nullopt);
    EXPECT_FALSE(plain.isReadable());
}

TEST_F(SqliteDatabaseOpenTest, KeyInAKeychainThatStopsAnsweringIsRefusedNotReplaced) {
    KeyStores stores(_data.root() / "config");
    EXPECT_EQ(startAndAddNote(databaseFile(), stores.provider), 1);

    stores.keychain->failAll(true);
    const std::string before = fileBytes(databaseFile());
    SqliteDatabase store(storeOptions(databaseFile(), stores.provider));
    EXPECT_THROW(store.init(), CredentialStoreError);
    ASSERT_TRUE(store.lastInitError());
    EXPECT_NE(store.lastInitError()->find("keychain"), std::string::npos);
    EXPECT_FALSE(stores.keyFile->read(kKeyName));  // no second key
    EXPECT_EQ(fileBytes(databaseFile()), before);

    stores.keychain->failAll(false);
    EXPECT_EQ(startAndAddNote(databaseFile(), stores.provider), 2);
}

TEST_F(SqliteDatabaseOpenTest, NoKeyIsMintedWhileAnEncryptedDatabaseFileExists) {
    fs::create_directories(databaseFile().parent_path());
    makeDatabase(databaseFile(), kKeyB);
    const std::string before = fileBytes(databaseFile());
    KeyStores stores(_data.root() / "config");

    SqliteDatabase store(storeOptions(databaseFile(), stores.provider));
    EXPECT_THROW(store.init(), CredentialStoreError);
    EXPECT_FALSE(store.isOpen());
    ASSERT_TRUE(store.lastInitError());
    EXPECT_NE(store.lastInitError()->find("existing local database"), std::string::npos);
    EXPECT_TRUE(stores.keychain->entries().empty());
    EXPECT_FALSE(stores.keyFile->read(kKeyName));
    EXPECT_EQ(fileBytes(databaseFile()), before);
}

TEST_F(SqliteDatabaseOpenTest, UnencryptedDatabaseGetsTheFirstKey) {
    // Its data needs no earlier key, so the first key is minted and the file encrypted with it.
    fs::create_directories(databaseFile().parent_path());
    makeDatabase(databaseFile(), std::nullopt);
    KeyStores stores(_data.root() / "config");
    {
        SqliteDatabase store(storeOptions(databaseFile(), stores.provider));
        store.init();
        store.withConnection([](sqlite::Connection& db) { EXPECT_EQ(count(db, "SELECT count(*) FROM books"), 3); });
    }
    auto plain = openDirect(databaseFile(), std::nullopt);
    EXPECT_FALSE(plain.isReadable());
    auto keyed = openDirect(databaseFile(), stores.provider->keys(true).preferred);
    EXPECT_TRUE(keyed.isReadable());
}

TEST_F(SqliteDatabaseOpenTest, DatabaseKeyedWithTheDerivedFormIsRekeyedOnceToTheRawKey) {
    KeyStores stores(_data.root() / "config");
    const std::string secret = "base64:" + base64Encode(std::string(32, '\x5a'));
    stores.keyFile->write(kKeyName, secret);  // where an earlier build kept it
    fs::create_directories(databaseFile().parent_path());
    makeDatabase(databaseFile(), secret);  // earlier builds passed the secret text as a passphrase

    // A re-keying swaps a new file into place: a new inode.
    const auto inode = [this] {
        struct stat info {};
        ::stat(databaseFile().c_str(), &info);
        return info.st_ino;
    };
    std::optional<ino_t> rekeyed;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        SqliteDatabase store(storeOptions(databaseFile(), stores.provider));
        store.init();
        store.withConnection([](sqlite::Connection& db) { EXPECT_EQ(count(db, "SELECT count(*) FROM books"), 3); });
        store.close();
        // The second start opens the re-keyed file as it is.
        if (rekeyed) {
            EXPECT_EQ(inode(), *rekeyed);
        }
        rekeyed = inode();
    }
    auto raw = openDirect(databaseFile(), DatabaseKeyProvider::engineKeyFor(secret));
    EXPECT_TRUE(raw.isReadable());
    auto derived = openDirect(databaseFile(), secret);
    EXPECT_FALSE(derived.isReadable());
}

TEST_F(SqliteDatabaseOpenTest, DatabaseAndItsCompanionsAreOwnerOnly) {
    for (const bool olderFile : {false, true}) {
        SCOPED_TRACE(olderFile ? "file of an older build" : "new file");
        fs::remove_all(databaseFile().parent_path());
        fs::create_directories(databaseFile().parent_path());
        if (olderFile) {
            makeDatabase(databaseFile(), kKeyA);
            fs::permissions(databaseFile(), fs::perms(0644), fs::perm_options::replace);
        }
        SqliteDatabase store(storeOptions(databaseFile(), keys()));
        store.init();
        store.executeTransaction([](sqlite::Connection& db) { db.execute("CREATE TABLE IF NOT EXISTS t (x)"); });
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const fs::path file = databaseFile().string() + suffix;
            ASSERT_TRUE(fs::exists(file)) << suffix;
            EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0600)) << suffix;
        }
    }
}

TEST(SqliteDatabaseSingleton, ConfiguredOnceByStartupBeforeUse) {
    TemporaryDirectory dir;
    EXPECT_THROW(SqliteDatabase::instance(), StateError);
    SqliteDatabase::configure(storeOptions(dir.path() / "db.sqlite", std::make_shared<FixedKeyProvider>(kKeyA)));
    SqliteDatabase& first = SqliteDatabase::instance();
    EXPECT_EQ(&first, &SqliteDatabase::instance());
    EXPECT_THROW(SqliteDatabase::configure(storeOptions(dir.path() / "other.sqlite", nullptr)), StateError);
    EXPECT_FALSE(first.isOpen());  // opening is start-up's separate step
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
