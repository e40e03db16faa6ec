#include "core/database/sqlite/background_checkpoint.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/unflushed_transaction.h"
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

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
