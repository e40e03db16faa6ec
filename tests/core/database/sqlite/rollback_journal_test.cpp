#include "core/database/sqlite/rollback_journal.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_database.h"
#include "store_test_support.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace shelvora::testing;

class SqliteRollbackJournal : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy of the migrated store instead of running every migration on a new file.
        seedMigratedStore(file(), kKeyA);
        _store = std::make_unique<SqliteDatabase>(storeOptions(file(), std::make_shared<FixedKeyProvider>(kKeyA)));
        _store->init();
        _store->withConnection(
            [](sqlite::Connection& db) { db.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"); });
    }
    fs::path file() const { return _data.root() / "store.sqlite"; }
    std::string mode(sqlite::Connection& db) { return db.queryValue("PRAGMA journal_mode")->toJson().get<std::string>(); }
    long long notes() {
        return _store->withConnection(
            [](sqlite::Connection& db) { return db.queryValue("SELECT COUNT(*) FROM notes")->toJson().get<long long>(); });
    }

    IsolatedDataFolder _data;
    std::unique_ptr<SqliteDatabase> _store;
};

// Under the journal a commit lands in the file itself and a rollback takes its rows back; the log
// is back afterwards, with no journal file left beside the store.
TEST_F(SqliteRollbackJournal, CommitsIntoTheFileRollsBackAndPutsTheLogBack) {
    _store->withConnection([&](sqlite::Connection& db) {
        sqlite::RollbackJournal journal(db);
        ASSERT_TRUE(journal.active());
        EXPECT_EQ(mode(db), "delete");
        _store->executeTransaction([](sqlite::Connection& tx) { tx.execute("INSERT INTO notes (body) VALUES ('kept')"); });
        EXPECT_THROW(_store->executeTransaction([](sqlite::Connection& tx) {
            tx.execute("INSERT INTO notes (body) VALUES ('lost')");
            throw std::runtime_error("stopped");
        }),
                     std::runtime_error);
        // The file alone holds the commit: nothing of it waits in a log.
        const fs::path alone = _data.root() / "alone.sqlite";
        fs::copy_file(file(), alone);
        auto copy = sqlite::Connection::open(alone, sqlite::Connection::OpenMode::ReadWrite);
        copy.key(kKeyA);
        EXPECT_EQ(copy.queryValue("SELECT group_concat(body) FROM notes")->toJson(), "kept");
        journal.restore();
        EXPECT_FALSE(journal.active());
        EXPECT_EQ(mode(db), "wal");
    });
    EXPECT_EQ(notes(), 1);
    EXPECT_FALSE(fs::exists(file().string() + "-journal"));
}

// Another connection on the file, or an open transaction, keeps the log: the work runs there as
// usual. Left without restore(), the journal gives the log back as it ends.
TEST_F(SqliteRollbackJournal, KeepsTheLogWhileAnotherConnectionIsOpenOrInsideATransaction) {
    {
        auto other = sqlite::Connection::open(file(), sqlite::Connection::OpenMode::ReadWrite);
        other.key(kKeyA);
        ASSERT_EQ(other.queryValue("SELECT COUNT(*) FROM notes")->toJson(), 0);
        _store->withConnection([&](sqlite::Connection& db) {
            sqlite::RollbackJournal journal(db);
            EXPECT_FALSE(journal.active());
            EXPECT_EQ(mode(db), "wal");
            _store->executeTransaction([](sqlite::Connection& tx) { tx.execute("INSERT INTO notes (body) VALUES ('a')"); });
        });
        EXPECT_EQ(other.queryValue("SELECT COUNT(*) FROM notes")->toJson(), 1);
    }
    _store->executeTransaction([&](sqlite::Connection& db) {
        sqlite::RollbackJournal journal(db);
        EXPECT_FALSE(journal.active());
        EXPECT_EQ(mode(db), "wal");
    });
    _store->withConnection([&](sqlite::Connection& db) {
        {
            sqlite::RollbackJournal journal(db);
            EXPECT_TRUE(journal.active());
        }
        EXPECT_EQ(mode(db), "wal");
    });
    EXPECT_EQ(notes(), 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
