#include "core/database/sqlite/background_checkpoint.h"
#include "core/database/sqlite/checkpoint_aside_scope.h"
#include "core/database/sqlite/log_flusher.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/unflushed_run.h"
#include "core/database/sqlite/unflushed_transaction.h"
#include "database_flush_count.h"
#include "file_alone_rows.h"
#include "store_test_support.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace shelvora::testing;

class BackgroundCheckpoint : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy of the migrated store instead of running every migration on a new file.
        seedMigratedStore(file(), kKeyA);
        _store = std::make_unique<SqliteDatabase>(storeOptions(file(), _keys));
        _store->init();
        _store->withConnection([](sqlite::Connection& db) {
            db.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)");
            db.execute("PRAGMA wal_autocheckpoint = 20");
        });
        sqlite::flushStore(*_store);
    }
    fs::path file() const { return _data.root() / "store.sqlite"; }
    // The rows of notes in a copy of the database file without its log.
    long long rowsInTheFileAlone() {
        return shelvora::testing::rowsInTheFileAlone(
            file(), _data.root() / ("alone-" + std::to_string(_copies++) + ".sqlite"), kKeyA, "notes");
    }
    // About 50 pages of rows, past the 20 of a checkpoint: answers whether the log is full.
    bool commitManyRows() {
        return sqlite::commitUnflushed(*_store, [](sqlite::Connection& db) {
            for (int i = 0; i < 200; ++i) db.execute("INSERT INTO notes (body) VALUES (?)", {std::string(1000, 'x')});
        });
    }
    bool commitOneRow() {
        return sqlite::commitUnflushed(*_store,
                                       [](sqlite::Connection& db) { db.execute("INSERT INTO notes (body) VALUES ('one')"); });
    }

    IsolatedDataFolder _data;
    std::shared_ptr<FixedKeyProvider> _keys = std::make_shared<FixedKeyProvider>(kKeyA);
    std::unique_ptr<SqliteDatabase> _store;
    int _copies = 0;
};

// The checkpoint copies the whole log into the database file while another thread holds the
// store's lock, and the next commit starts the log anew (a small commit leaves it far from full).
TEST_F(BackgroundCheckpoint, CopiesTheLogWithoutTheStoresLockAndTheNextCommitStartsItAnew) {
    ASSERT_TRUE(commitManyRows());
    EXPECT_EQ(rowsInTheFileAlone(), 0);

    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    std::thread holder([&] {
        _store->withConnection([&](sqlite::Connection&) {
            std::unique_lock lock(mutex);
            held = true;
            changed.notify_all();
            // Lets go by itself in the end, so that a checkpoint waiting for the lock fails the
            // test instead of hanging it.
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
            held = false;
        });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held; });
    }
    bool heldThroughout = false;
    {
        sqlite::BackgroundCheckpoint checkpoint(*_store);
        checkpoint.start();
        checkpoint.wait();
        std::lock_guard lock(mutex);
        heldThroughout = held;
        released = true;
        changed.notify_all();
    }
    holder.join();
    EXPECT_TRUE(heldThroughout);
    EXPECT_EQ(rowsInTheFileAlone(), 200);
    EXPECT_FALSE(commitOneRow());
    EXPECT_TRUE(commitManyRows());
}

// Without a connection of its own (the key cannot be had), each checkpoint runs under the store's
// lock instead, the first one as soon as its failure is known.
TEST_F(BackgroundCheckpoint, WithoutAConnectionOfItsOwnItCheckpointsUnderTheStoresLock) {
    _keys->failWith("the key is not at hand");
    sqlite::BackgroundCheckpoint checkpoint(*_store);
    ASSERT_TRUE(commitManyRows());
    checkpoint.start();
    checkpoint.wait();
    EXPECT_EQ(rowsInTheFileAlone(), 200);
    ASSERT_TRUE(commitManyRows());
    checkpoint.start();
    checkpoint.wait();
    EXPECT_EQ(rowsInTheFileAlone(), 400);
    EXPECT_FALSE(commitOneRow());
}


// A copy that a reader's older view keeps from the end of the log is one the engine does not
// follow with a flush of the database file: the checkpoint flushes it itself, so that its pages
// reach the disk now rather than all at once inside the commit that starts the log anew. (The file
// alone does not show such a copy's rows: pages written again after the reader's view, the first
// among them, wait for the next copy.)
TEST_F(BackgroundCheckpoint, FlushesTheDatabaseFileAfterACopyThatStopsShortOfTheLogsEnd) {
    ASSERT_TRUE(commitManyRows());
    auto reader = _store->openPortableDatabase(file(), true, true);
    reader.execute("BEGIN");
    ASSERT_EQ(reader.queryValue("SELECT COUNT(*) FROM notes")->toJson().get<long long>(), 200);
    ASSERT_TRUE(commitManyRows());

    int flushed = 0;
    {
        const DatabaseFlushCount flushes;
        sqlite::BackgroundCheckpoint checkpoint(*_store);
        checkpoint.start();
        checkpoint.wait();
        flushed = flushes.flushes();
    }
    EXPECT_GE(flushed, 1);
    reader.execute("COMMIT");
}

// Outside a scope a commit that fills the log copies it on the store's own connection, under its
// lock; inside one the copy is made on a connection of the scope's own (the only one the flush
// count sees), each commit still durable and visible at once. Only the scope's thread commits
// through it; a failing transaction inside it rolls back as anywhere.
TEST_F(BackgroundCheckpoint, InsideAScopeTheLogIsCopiedOnAConnectionOfItsOwn) {
    const auto manyRows = [](sqlite::Connection& db) {
        for (int i = 0; i < 200; ++i) db.execute("INSERT INTO notes (body) VALUES (?)", {std::string(1000, 'x')});
    };
    const DatabaseFlushCount flushes;
    _store->executeTransaction(manyRows);
    EXPECT_EQ(rowsInTheFileAlone(), 200);
    EXPECT_EQ(flushes.flushes(), 0);

    sqlite::CheckpointAsideScope::Figures figures;
    {
        sqlite::CheckpointAsideScope scope(*_store);
        _store->executeTransaction([&](sqlite::Connection& db) {
            manyRows(db);
            // A nested transaction is a savepoint of this one.
            _store->executeTransaction([](sqlite::Connection& inner) { inner.execute("INSERT INTO notes (body) VALUES ('inner')"); });
        });
        EXPECT_EQ(_store->withConnection(
                      [](sqlite::Connection& db) { return db.queryValue("SELECT COUNT(*) FROM notes")->toJson().get<long long>(); }),
                  401);
        EXPECT_THROW(_store->executeTransaction([](sqlite::Connection& db) {
                         db.execute("INSERT INTO notes (body) VALUES ('undone')");
                         throw std::runtime_error("refused");
                     }),
                     std::runtime_error);
        std::thread other([this] { _store->executeTransaction([](sqlite::Connection& db) { db.execute("INSERT INTO notes (body) VALUES ('other')"); }); });
        other.join();
        scope.settle();
        figures = scope.figures();
    }
    EXPECT_EQ(figures.commits, 1);  // the refused one is undone; the other thread's is not the scope's
    EXPECT_GE(figures.copies, 1);
    EXPECT_GE(flushes.flushes(), 1);
    EXPECT_GE(rowsInTheFileAlone(), 401);
    EXPECT_EQ(_store->withConnection([](sqlite::Connection& db) {
                  return db.queryValue("SELECT COUNT(*) FROM notes WHERE body = 'undone'")->toJson().get<long long>();
              }),
              0);
}

// With a log flusher the scope's commits leave the log's flush to it, made on its own connection
// (the only one the flush count sees) once the store is let go; a store whose key is not at hand
// has no flusher, and its scope's commits flush as usual.
TEST_F(BackgroundCheckpoint, AScopeWithALogFlusherFlushesTheLogAfterEachCommitOnItsOwnConnection) {
    const DatabaseFlushCount flushes;
    sqlite::LogFlusher flusher(*_store);
    sqlite::CheckpointAsideScope::Figures figures;
    {
        sqlite::CheckpointAsideScope scope(*_store, &flusher);
        for (int i = 0; i < 3; ++i) {
            _store->executeTransaction([](sqlite::Connection& db) { db.execute("INSERT INTO notes (body) VALUES ('n')"); });
        }
        figures = scope.figures();
    }
    EXPECT_EQ(figures.commits, 3);
    EXPECT_GE(flushes.logFlushes(), 3);
    EXPECT_EQ(_store->withConnection(
                  [](sqlite::Connection& db) { return db.queryValue("SELECT COUNT(*) FROM notes")->toJson().get<long long>(); }),
              3);

    _keys->failWith("the key is not at hand");
    sqlite::LogFlusher keyless(*_store);
    EXPECT_FALSE(keyless.usable());
    const int before = flushes.logFlushes();
    {
        sqlite::CheckpointAsideScope scope(*_store, &keyless);
        _store->executeTransaction([](sqlite::Connection& db) { db.execute("INSERT INTO notes (body) VALUES ('k')"); });
    }
    EXPECT_EQ(flushes.logFlushes(), before);
}


// Once a copy has taken all of the log, the log starts anew on the copy's connection: the store's
// next commit flushes nothing of the log with the store held (on a busy disk that flush of the new
// log's header alone held the desk for a hundred milliseconds and more) and finds the log short
// again. The rows and the stored version are as before.
TEST_F(BackgroundCheckpoint, AfterAWholeCopyTheLogStartsAnewOnTheCopysConnectionNotInAStoreCommit) {
    const auto storeValue = [this](const std::string& sql) {
        return _store->withConnection([&](sqlite::Connection& db) { return db.queryValue(sql)->toJson().get<long long>(); });
    };
    const long long version = storeValue("PRAGMA user_version");
    _store->close();
    {
        // The store's connection is opened again through it, and closed before it goes.
        DatabaseFlushCount flushes;
        _store->init();
        _store->withConnection([&](sqlite::Connection& db) {
            db.execute("PRAGMA wal_autocheckpoint = 20");
            sqlite3_file* log = nullptr;
            ASSERT_EQ(sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log), SQLITE_OK);
            flushes.watch(log);
        });
        {
            sqlite::UnflushedRun run(*_store, 1);
            run.transaction([](sqlite::Connection& db) {
                for (int i = 0; i < 200; ++i) db.execute("INSERT INTO notes (body) VALUES (?)", {std::string(1000, 'x')});
            });
            ASSERT_TRUE(run.startsLogAnew());
            EXPECT_FALSE(run.takeLogStartedAside());
            // Made ahead of the transaction, the start anew is told once: the caller sizes the
            // transaction knowing the store's connection reads its pages again.
            run.prepareNextTransaction();
            EXPECT_TRUE(run.takeLogStartedAside());
            EXPECT_FALSE(run.takeLogStartedAside());
            const int storeLogFlushes = flushes.watchedFlushes();
            run.transaction([](sqlite::Connection& db) { db.execute("INSERT INTO notes (body) VALUES ('after')"); });
            EXPECT_EQ(flushes.watchedFlushes(), storeLogFlushes);
            EXPECT_FALSE(run.startsLogAnew());
            EXPECT_FALSE(run.takeLogStartedAside());
        }
        EXPECT_FALSE(commitOneRow());  // the log holds a few pages, far from a checkpoint's size
        EXPECT_EQ(storeValue("SELECT COUNT(*) FROM notes"), 202);
        EXPECT_EQ(storeValue("PRAGMA user_version"), version);
        EXPECT_EQ(rowsInTheFileAlone(), 200);
        _store->close();
    }
    _store->init();
}

// A start anew aside makes the store's connection read every page it needs again, with the store
// held; made by the store's own connection while such starts are quick, it keeps them. Either way
// the log is short again after it and the rows stand.
TEST_F(BackgroundCheckpoint, WhileStartingTheLogIsQuickTheStoresConnectionStartsItAnewAndKeepsItsPages) {
    const auto storeValue = [this](const std::string& sql) {
        return _store->withConnection([&](sqlite::Connection& db) { return db.queryValue(sql)->toJson().get<long long>(); });
    };
    const long long version = storeValue("PRAGMA user_version");
    const struct {
        bool inStore;
        bool pagesReadAgain;
    } cases[] = {{false, true}, {true, false}};
    long long rows = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inStore ? "on the store's connection" : "aside");
        sqlite::UnflushedRun run(*_store, 1);
        if (c.inStore) run.startLogInStoreWhileQuick();
        run.transaction([](sqlite::Connection& db) {
            for (int i = 0; i < 200; ++i) db.execute("INSERT INTO notes (body) VALUES (?)", {std::string(1000, 'x')});
        });
        rows += 200;
        ASSERT_TRUE(run.startsLogAnew());
        run.prepareNextTransaction();
        EXPECT_EQ(run.takeLogStartedAside(), !c.inStore);
        EXPECT_EQ(run.logStartsInStore(), c.inStore ? 1 : 0);
        // The rows just written, read again by the store's connection: from its own pages, or
        // from the file once it let them go.
        const int misses = _store->withConnection([](sqlite::Connection& db) {
            int current = 0, highest = 0;
            sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1);
            db.queryValue("SELECT SUM(LENGTH(body)) FROM notes");
            sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 0);
            return current;
        });
        if (c.pagesReadAgain) {
            EXPECT_GT(misses, 40);
        } else {
            EXPECT_EQ(misses, 0);
        }
        EXPECT_FALSE(commitOneRow());  // the log holds a few pages, far from a checkpoint's size
        ++rows;
        EXPECT_EQ(storeValue("SELECT COUNT(*) FROM notes"), rows);
        EXPECT_EQ(storeValue("PRAGMA user_version"), version);
        EXPECT_EQ(storeValue("PRAGMA synchronous"), 2);
        EXPECT_EQ(rowsInTheFileAlone(), rows - 1);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
