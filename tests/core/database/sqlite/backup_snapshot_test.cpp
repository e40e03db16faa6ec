#include "core/database/sqlite/backup_snapshot.h"

#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "core/errors/errors.h"
#include "store_test_support.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace shelvora::testing;

std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

long long countRows(const fs::path& file, const std::optional<std::string>& key, const std::string& sql) {
    auto db = openDirect(file, key);
    return db.queryValue(sql)->toJson().get<long long>();
}

class BackupSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path file = _data.root() / "live" / "store.sqlite";
        seedMigratedStore(file, kKeyA);
        _store = std::make_unique<SqliteDatabase>(storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA)));
        _store->init();
        _store->executeTransaction([](sqlite::Connection& db) {
            db.execute("CREATE TABLE books (id INTEGER PRIMARY KEY, title TEXT)");
            for (int i = 0; i < 50; ++i) {
                db.execute("INSERT INTO books (title) VALUES (?)", {"Title " + std::to_string(i)});
            }
        });
        fs::create_directories(_backups);
    }

    std::string errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no error";
    }

    IsolatedDataFolder _data;
    fs::path _backups = _data.root() / "backups";
    std::unique_ptr<SqliteDatabase> _store;
};

TEST_F(BackupSnapshotTest, ConsistentSnapshotReplacesAFileWithAnEncryptedCopyThatVerifies) {
    const fs::path path = _backups / "nested" / "folder" / "shelvora.sqlite";
    fs::create_directories(path.parent_path());
    writeBytes(path, "an older backup");

    _store->createConsistentBackupSnapshot(path);

    EXPECT_NO_THROW(_store->verifyBackupSnapshot(path));
    EXPECT_EQ(countRows(path, kKeyA, "SELECT count(*) FROM books"), 50);
    EXPECT_EQ(countRows(path, kKeyA, "PRAGMA user_version"), 18);  // the stored version travels too
    EXPECT_FALSE(openDirect(path, std::nullopt).isReadable());      // not readable without the key
    EXPECT_FALSE(openDirect(path, kKeyB).isReadable());
    // Written under a temporary name and renamed: nothing else is left in the folder.
    EXPECT_EQ(folderEntries(path.parent_path()), std::vector<std::string>{"shelvora.sqlite"});
}

TEST_F(BackupSnapshotTest, FailedSnapshotKeepsTheOlderFileAndLeavesNoPartialCopy) {
    const fs::path path = _backups / "shelvora.sqlite";
    _store->createConsistentBackupSnapshot(path);
    const std::string before = fileBytes(path);

    // Inside a transaction the engine refuses to attach; that error is not about the export
    // function, so it is raised without a fallback.
    EXPECT_THROW(_store->executeTransaction([&](sqlite::Connection&) { _store->createConsistentBackupSnapshot(path); }),
                 sqlite::SqliteError);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(folderEntries(_backups), std::vector<std::string>{"shelvora.sqlite"});
}

TEST_F(BackupSnapshotTest, WithoutTheExportFunctionTheEngineCopyIsUsedAndVerifies) {
    // Stand in for an engine without the export function: the function fails as a missing one does.
    _store->withConnection([](sqlite::Connection& db) {
        auto missing = [](sqlite3_context* context, int, sqlite3_value**) {
            sqlite3_result_error(context, "no such function: sqlcipher_export", -1);
        };
        ASSERT_EQ(sqlite3_create_function(db.handle(), "sqlcipher_export", -1, SQLITE_UTF8, nullptr, missing, nullptr,
                                          nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_create_function(db.handle(), "sqlcipher_export", 1, SQLITE_UTF8, nullptr, missing, nullptr,
                                          nullptr),
                  SQLITE_OK);
        EXPECT_THROW(db.execute("SELECT sqlcipher_export('main')"), sqlite::SqliteError);
    });
    const fs::path path = _backups / "fallback.sqlite";
    writeBytes(path, "an older backup");

    _store->createConsistentBackupSnapshot(path);

    EXPECT_NO_THROW(_store->verifyBackupSnapshot(path));
    EXPECT_EQ(countRows(path, kKeyA, "SELECT count(*) FROM books"), 50);
    EXPECT_EQ(folderEntries(_backups), std::vector<std::string>{"fallback.sqlite"});
}

TEST_F(BackupSnapshotTest, SnapshotsTakenDuringWritesHoldWholeTransactionsOnly) {
    _store->executeTransaction([](sqlite::Connection& db) {
        db.execute("CREATE TABLE ledger (seq INTEGER PRIMARY KEY, worker INTEGER, txn INTEGER, step INTEGER)");
    });
    constexpr int kWorkers = 3;
    constexpr int kSteps = 5;
    std::atomic<bool> stop{false};
    std::atomic<int> committed{0};
    std::atomic<int> errors{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            for (int t = 0; !stop; ++t) {
                try {
                    _store->executeTransaction([&](sqlite::Connection& db) {
                        for (int s = 0; s < kSteps; ++s) {
                            db.execute("INSERT INTO ledger (worker, txn, step) VALUES (?, ?, ?)", {w, t, s});
                            std::this_thread::yield();
                        }
                    });
                    ++committed;
                } catch (const std::exception&) {
                    ++errors;
                }
                // The store's lock is not fair: give the snapshot a chance between transactions.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }

    std::vector<fs::path> snapshots;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(eventually([&] { return committed.load() >= 4 * (i + 1); }));
        snapshots.push_back(_backups / ("snapshot-" + std::to_string(i) + ".sqlite"));
        _store->createConsistentBackupSnapshot(snapshots.back());
    }
    stop = true;
    for (auto& worker : workers) worker.join();
    ASSERT_EQ(errors.load(), 0);

    long long previous = 0;
    for (const auto& path : snapshots) {
        SCOPED_TRACE(path.filename().string());
        EXPECT_NO_THROW(_store->verifyBackupSnapshot(path));
        const long long rows = countRows(path, kKeyA, "SELECT count(*) FROM ledger");
        EXPECT_GT(rows, 0);
        EXPECT_GE(rows, previous);
        previous = rows;
        // Every transaction in the copy is there with all of its steps.
        EXPECT_EQ(countRows(path, kKeyA,
                            "SELECT count(*) FROM (SELECT worker, txn FROM ledger GROUP BY worker, txn "
                            "HAVING count(*) != " + std::to_string(kSteps) + ")"),
                  0);
    }
}

TEST_F(BackupSnapshotTest, VerificationRefusesFilesThatAreNotIntactCopiesUnderTheKey) {
    const fs::path good = _backups / "good.sqlite";
    _store->executeTransaction([](sqlite::Connection& db) {
        for (int i = 0; i < 400; ++i) db.execute("INSERT INTO books (title) VALUES (?)", {std::string(200, 'x')});
    });
    _store->createConsistentBackupSnapshot(good);
    const std::string bytes = fileBytes(good);
    ASSERT_GT(bytes.size(), 8192u);

    const std::string missingOrEmpty = BackupSnapshot::kMissingOrEmpty;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool missingOrEmptyMessage;
    };
    const std::vector<Case> cases = {
        {"missing file", [](const fs::path&) {}, true},
        {"empty file", [](const fs::path& file) { writeBytes(file, ""); }, true},
        {"truncated copy", [&](const fs::path& file) { writeBytes(file, bytes.substr(0, bytes.size() / 2)); }, false},
        {"garbage", [](const fs::path& file) { writeBytes(file, std::string(8192, 'g')); }, false},
        {"another key",
         [](const fs::path& file) {
             auto db = openDirect(file, kKeyB);
             db.execute("CREATE TABLE t (v INTEGER)");
         },
         false},
        {"plaintext database",
         [](const fs::path& file) {
             auto db = openDirect(file, std::nullopt);
             db.execute("CREATE TABLE t (v INTEGER)");
         },
         false},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = _backups / ("case-" + std::to_string(index++) + ".sqlite");
        c.make(file);
        const std::string error = errorOf([&] { _store->verifyBackupSnapshot(file); });
        EXPECT_NE(error, "no error");
        if (c.missingOrEmptyMessage) {
            EXPECT_EQ(error, missingOrEmpty);
        } else {
            EXPECT_NE(error, missingOrEmpty);
        }
    }
    EXPECT_NO_THROW(_store->verifyBackupSnapshot(good));
}

TEST_F(BackupSnapshotTest, SchemaVersionIsTheRecordedOneElseTheNewestMigration) {
    const std::string newest = SqliteMigrationRegistry::latestId();
    EXPECT_EQ(_store->getBackupSchemaVersion(), newest);

    _store->executeTransaction([](sqlite::Connection& db) {
        db.execute("UPDATE sys_metadata SET value = '2026_01_02_000001_older' WHERE key = 'schema_version'");
    });
    EXPECT_EQ(_store->getBackupSchemaVersion(), "2026_01_02_000001_older");

    _store->executeTransaction([](sqlite::Connection& db) { db.execute("DELETE FROM sys_metadata"); });
    EXPECT_EQ(_store->getBackupSchemaVersion(), newest);
}

TEST_F(BackupSnapshotTest, OnlyAFullAccessActorWithAnIdOwnsPortableBackups) {
    struct Case {
        const char* name;
        bool fullAccess;
        std::optional<std::string> actorId;
        bool passes;
    };
    const std::vector<Case> cases = {
        {"administrator", true, "admin-1", true},
        {"full access without id", true, std::nullopt, false},
        {"full access with a blank id", true, "   ", false},
        {"staff with an id", false, "staff-1", false},
        {"signed out", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _store->setCurrentActorContext(c.fullAccess, {"lib-1"}, c.actorId);
        if (c.passes) {
            EXPECT_NO_THROW(_store->requirePortableBackupOwner());
        } else {
            try {
                _store->requirePortableBackupOwner();
                ADD_FAILURE() << "passed";
            } catch (const PortableBackupException& error) {
                EXPECT_EQ(error.code(), "portable_backup_owner_required");
                EXPECT_STREQ(error.what(), "portable_backup_owner_required");
            }
        }
    }
}

TEST_F(BackupSnapshotTest, PortableDatabasesOpenWithTheKeyOnlyWhenAskedTo) {
    const fs::path encrypted = _backups / "encrypted.sqlite";
    const fs::path plain = _backups / "plain.sqlite";
    _store->createConsistentBackupSnapshot(encrypted);
    openDirect(plain, std::nullopt).execute("CREATE TABLE t (v INTEGER)");

    EXPECT_TRUE(_store->openPortableDatabase(encrypted, true).isReadable());
    EXPECT_FALSE(_store->openPortableDatabase(encrypted, false).isReadable());
    EXPECT_TRUE(_store->openPortableDatabase(plain).isReadable());
    EXPECT_FALSE(_store->openPortableDatabase(plain, true).isReadable());
}

TEST_F(BackupSnapshotTest, OutsideFilesOpenWithoutTrustInTheirSchema) {
    const fs::path candidate = _backups / "candidate.sqlite";
    openDirect(candidate, std::nullopt)
        .execute(
            "CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1);"
            "CREATE VIEW exporter AS SELECT sqlcipher_export('main') AS r");

    struct Case {
        const char* name;
        std::function<sqlite::Connection()> open;
        bool readOnly;
    };
    const std::vector<Case> cases = {
        {"portable file to prepare", [&] { return _store->openPortableDatabase(candidate); }, false},
        {"portable file to inspect", [&] { return _store->openPortableDatabase(candidate, false, true); }, true},
        {"file to verify",
         [&] {
             return SqliteDatabase::openOutsideFile(candidate, std::nullopt, sqlite::Connection::OpenMode::ReadOnly);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = c.open();
        EXPECT_EQ(db.queryValue("PRAGMA trusted_schema")->toJson(), 0);
        int defensive = -1;
        sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
        EXPECT_EQ(defensive, 1);
        // A function the file's schema names runs only when it is harmless.
        try {
            db.query("SELECT r FROM exporter");
            ADD_FAILURE() << "the view ran sqlcipher_export";
        } catch (const sqlite::SqliteError& error) {
            EXPECT_NE(std::string(error.what()).find("unsafe use of sqlcipher_export"), std::string::npos)
                << error.what();
        }
        if (c.readOnly) {
            EXPECT_THROW(db.execute("INSERT INTO t VALUES (2)"), sqlite::SqliteError);
        }
    }
    EXPECT_EQ(countRows(candidate, std::nullopt, "SELECT count(*) FROM t"), 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
