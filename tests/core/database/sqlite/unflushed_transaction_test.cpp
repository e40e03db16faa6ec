#include "core/database/sqlite/unflushed_transaction.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_database.h"
#include "store_test_support.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace shelvora::testing;

class UnflushedTransaction : public ::testing::Test {
protected:
    void SetUp() override {
        _store = std::make_unique<SqliteDatabase>(storeOptions(file(), std::make_shared<FixedKeyProvider>(kKeyA)));
        _store->init();
        _store->withConnection([](sqlite::Connection& db) {
            db.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)");
            // Not the engine's defaults, so that a setting put back is told from one reset.
            db.execute("PRAGMA synchronous = EXTRA");
            db.execute("PRAGMA wal_autocheckpoint = 1500");
        });
    }
    fs::path file() const { return _data.root() / "store.sqlite"; }
    long long value(const std::string& sql) {
        return _store->withConnection(
            [&](sqlite::Connection& db) { return db.queryValue(sql)->toJson().get<long long>(); });
    }

    IsolatedDataFolder _data;
    std::unique_ptr<SqliteDatabase> _store;
};

// The work commits (or rolls back when it throws) as in executeTransaction; only its own commit
// skips the flush and the checkpoint, and the connection's settings are back afterwards either way.
TEST_F(UnflushedTransaction, CommitsOrRollsBackItsWorkAndPutsTheSettingsBack) {
    long long during = -1;
    long long checkpointPages = -1;
    sqlite::executeUnflushedTransaction(*_store, [&](sqlite::Connection& db) {
        db.execute("INSERT INTO notes (body) VALUES ('kept')");
        during = db.queryValue("PRAGMA synchronous")->toJson().get<long long>();
        checkpointPages = db.queryValue("PRAGMA wal_autocheckpoint")->toJson().get<long long>();
    });
    EXPECT_EQ(during, 1);  // NORMAL
    EXPECT_EQ(checkpointPages, 0);
    EXPECT_EQ(value("PRAGMA synchronous"), 3);
    EXPECT_EQ(value("PRAGMA wal_autocheckpoint"), 1500);
    EXPECT_EQ(value("SELECT COUNT(*) FROM notes"), 1);

    EXPECT_THROW(sqlite::executeUnflushedTransaction(*_store,
                                                     [](sqlite::Connection& db) {
                                                         db.execute("INSERT INTO notes (body) VALUES ('lost')");
                                                         throw std::runtime_error("stopped");
                                                     }),
                 std::runtime_error);
    EXPECT_EQ(value("PRAGMA synchronous"), 3);
    EXPECT_EQ(value("PRAGMA wal_autocheckpoint"), 1500);
    EXPECT_EQ(value("SELECT COUNT(*) FROM notes"), 1);
}

// The checkpoint comes at the usual size of the log, after the commit: a shorter log stays in
// the log file, and one that reached the size is in the database file when the call returns.
TEST_F(UnflushedTransaction, CopiesTheLogOnceItReachesTheUsualSize) {
    _store->withConnection([](sqlite::Connection& db) { db.execute("PRAGMA wal_autocheckpoint = 20"); });
    sqlite::flushStore(*_store);
    const auto rowsInTheFileAlone = [&](const std::string& name) {
        const fs::path alone = _data.root() / name;
        fs::copy_file(file(), alone);
        auto db = sqlite::Connection::open(alone, sqlite::Connection::OpenMode::ReadWrite);
        db.key(kKeyA);
        return db.queryValue("SELECT COUNT(*) FROM notes")->toJson().get<long long>();
    };
    sqlite::executeUnflushedTransaction(
        *_store, [](sqlite::Connection& db) { db.execute("INSERT INTO notes (body) VALUES ('short')"); });
    EXPECT_EQ(rowsInTheFileAlone("short.sqlite"), 0);

    // About 50 pages of rows: past the 20 of the setting, with the row of the shorter log.
    sqlite::executeUnflushedTransaction(*_store, [](sqlite::Connection& db) {
        for (int i = 0; i < 200; ++i) db.execute("INSERT INTO notes (body) VALUES (?)", {std::string(1000, 'x')});
    });
    EXPECT_EQ(rowsInTheFileAlone("long.sqlite"), 201);
    EXPECT_EQ(value("PRAGMA wal_autocheckpoint"), 20);
}

// After flushStore the database file holds every commit by itself, without its log.
TEST_F(UnflushedTransaction, AfterTheFlushTheDatabaseFileHoldsTheCommitsWithoutItsLog) {
    for (int i = 0; i < 3; ++i) {
        sqlite::executeUnflushedTransaction(*_store, [&](sqlite::Connection& db) {
            db.execute("INSERT INTO notes (body) VALUES (?)", {std::to_string(i)});
        });
    }
    sqlite::flushStore(*_store);
    const fs::path alone = _data.root() / "alone.sqlite";
    fs::copy_file(file(), alone);
    auto db = sqlite::Connection::open(alone, sqlite::Connection::OpenMode::ReadWrite);
    db.key(kKeyA);
    EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM notes")->toJson(), 3);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
