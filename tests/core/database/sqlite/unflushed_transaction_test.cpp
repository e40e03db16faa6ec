#include "core/database/sqlite/unflushed_transaction.h"

#include "core/database/sqlite/unflushed_run.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_database.h"
#include "file_alone_rows.h"
#include "store_test_support.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace shelvora::testing;

class UnflushedTransaction : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy of the migrated store instead of running every migration on a new file.
        seedMigratedStore(file(), kKeyA);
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
    // The rows of notes in a copy of the database file without its log.
    long long rowsInTheFileAlone() {
        return shelvora::testing::rowsInTheFileAlone(
            file(), _data.root() / ("alone-" + std::to_string(_copies++) + ".sqlite"), kKeyA, "notes");
    }
    long long value(const std::string& sql) {
        return _store->withConnection(
            [&](sqlite::Connection& db) { return db.queryValue(sql)->toJson().get<long long>(); });
    }

    IsolatedDataFolder _data;
    std::unique_ptr<SqliteDatabase> _store;
    int _copies = 0;
};

// The work commits (or rolls back when it throws) as in executeTransaction; only its own commit
// skips the flush (checkpoints keep their usual size; commitUnflushed's commit runs none), and the
// connection's settings are back afterwards either way. commitWithoutCheckpoint's commit flushes
// as the connection's own do and runs no checkpoint.
TEST_F(UnflushedTransaction, CommitsOrRollsBackItsWorkAndPutsTheSettingsBack) {
    for (const int form : {0, 1, 2}) {
        const bool noted = form != 0;
        const bool flushed = form == 2;
        SCOPED_TRACE(flushed ? "commitWithoutCheckpoint" : noted ? "commitUnflushed" : "executeUnflushedTransaction");
        const auto run = [&](const std::function<void(sqlite::Connection&)>& work) {
            if (flushed) {
                sqlite::commitWithoutCheckpoint(*_store, work);
            } else if (noted) {
                sqlite::commitUnflushed(*_store, work);
            } else {
                sqlite::executeUnflushedTransaction(*_store, work);
            }
        };
        const long long before = value("SELECT COUNT(*) FROM notes");
        long long during = -1;
        long long checkpointPages = -1;
        run([&](sqlite::Connection& db) {
            db.execute("INSERT INTO notes (body) VALUES ('kept')");
            during = db.queryValue("PRAGMA synchronous")->toJson().get<long long>();
            checkpointPages = db.queryValue("PRAGMA wal_autocheckpoint")->toJson().get<long long>();
        });
        EXPECT_EQ(during, flushed ? 3 : 1);  // the connection's EXTRA, or NORMAL
        EXPECT_EQ(checkpointPages, noted ? 0 : 1500);
        EXPECT_EQ(value("PRAGMA synchronous"), 3);
        EXPECT_EQ(value("PRAGMA wal_autocheckpoint"), 1500);
        EXPECT_EQ(value("SELECT COUNT(*) FROM notes"), before + 1);

        EXPECT_THROW(run([](sqlite::Connection& db) {
                         db.execute("INSERT INTO notes (body) VALUES ('lost')");
                         throw std::runtime_error("stopped");
                     }),
                     std::runtime_error);
        EXPECT_EQ(value("PRAGMA synchronous"), 3);
        EXPECT_EQ(value("PRAGMA wal_autocheckpoint"), 1500);
        EXPECT_EQ(value("SELECT COUNT(*) FROM notes"), before + 1);
    }
}

// executeUnflushedTransaction's commit checkpoints once the log reaches the usual size;
// commitUnflushed's only says so, and the database file alone holds the rows after flushStore.
TEST_F(UnflushedTransaction, CheckpointsOrTellsOnceTheLogReachesTheUsualSize) {
    _store->withConnection([](sqlite::Connection& db) { db.execute("PRAGMA wal_autocheckpoint = 20"); });
    sqlite::flushStore(*_store);
    const auto oneRow = [](sqlite::Connection& db) { db.execute("INSERT INTO notes (body) VALUES ('short')"); };
    // About 50 pages of rows: past the 20 of the setting.
    const auto manyRows = [](sqlite::Connection& db) {
        for (int i = 0; i < 200; ++i) db.execute("INSERT INTO notes (body) VALUES (?)", {std::string(1000, 'x')});
    };
    sqlite::executeUnflushedTransaction(*_store, oneRow);
    EXPECT_EQ(rowsInTheFileAlone(), 0);
    sqlite::executeUnflushedTransaction(*_store, manyRows);
    EXPECT_EQ(rowsInTheFileAlone(), 201);

    EXPECT_FALSE(sqlite::commitUnflushed(*_store, oneRow));
    EXPECT_TRUE(sqlite::commitUnflushed(*_store, manyRows));
    EXPECT_EQ(rowsInTheFileAlone(), 201);
    sqlite::flushStore(*_store);
    EXPECT_EQ(rowsInTheFileAlone(), 402);
    EXPECT_EQ(value("PRAGMA wal_autocheckpoint"), 20);
}

// A run's commits leave the log to copies on a connection of their own, which keep it a few
// checkpoints long however many transactions come (never started anew, it would grow past 6 MB
// here), and finish() leaves every commit in the database file alone. The connection's own
// settings are as they were.
TEST_F(UnflushedTransaction, ARunKeepsItsLogAFewCheckpointsLongAndFinishesDurable) {
    _store->withConnection([](sqlite::Connection& db) {
        db.execute("PRAGMA wal_autocheckpoint = 20");
        db.query("PRAGMA wal_checkpoint(TRUNCATE)");  // the log the store's set-up left
    });
    const auto oneRow = [](sqlite::Connection& db) { db.execute("INSERT INTO notes (body) VALUES ('short')"); };
    // About 50 pages of rows: past the 20 of the setting.
    const auto manyRows = [](sqlite::Connection& db) {
        for (int i = 0; i < 200; ++i) db.execute("INSERT INTO notes (body) VALUES (?)", {std::string(1000, 'x')});
    };
    {
        sqlite::UnflushedRun run(*_store);
        EXPECT_GT(run.transaction(oneRow).count(), 0);
        for (int i = 0; i < 30; ++i) run.transaction(manyRows);
        run.finish();
        EXPECT_EQ(rowsInTheFileAlone(), 6001);
    }
    EXPECT_LT(fs::file_size(file().string() + "-wal"), 1024u * 1024);
    EXPECT_EQ(value("PRAGMA wal_autocheckpoint"), 20);
    EXPECT_EQ(value("PRAGMA synchronous"), 3);

    // With flushed commits, each commit flushes as the connection's own do; the copies move aside
    // all the same and keep the log short, and the settings are back.
    {
        sqlite::UnflushedRun run(*_store, sqlite::UnflushedRun::kUsualLogCheckpoints,
                                 sqlite::UnflushedRun::Commits::flushed);
        long long during = -1;
        run.transaction([&](sqlite::Connection& db) {
            oneRow(db);
            during = db.queryValue("PRAGMA synchronous")->toJson().get<long long>();
        });
        EXPECT_EQ(during, 3);
        for (int i = 0; i < 30; ++i) run.transaction(manyRows);
    }
    _store->withConnection([](sqlite::Connection& db) { db.query("PRAGMA wal_checkpoint(PASSIVE)"); });
    EXPECT_EQ(rowsInTheFileAlone(), 12002);
    EXPECT_LT(fs::file_size(file().string() + "-wal"), 1024u * 1024);
    EXPECT_EQ(value("PRAGMA wal_autocheckpoint"), 20);
    EXPECT_EQ(value("PRAGMA synchronous"), 3);
}

// A run given a longer log lets it grow to that many checkpoints before a transaction waits for a
// whole copy and starts it anew (startsLogAnew says so before that transaction): it starts the log
// anew less often, and the log never grows much past its length.
TEST_F(UnflushedTransaction, ALongerLogStartsAnewLessOftenAndStaysWithinItsLength) {
    constexpr int kCheckpointPages = 20;
    _store->withConnection([&](sqlite::Connection& db) {
        db.execute("PRAGMA wal_autocheckpoint = " + std::to_string(kCheckpointPages));
    });
    // About 50 pages of rows.
    const auto manyRows = [](sqlite::Connection& db) {
        for (int i = 0; i < 200; ++i) db.execute("INSERT INTO notes (body) VALUES (?)", {std::string(1000, 'x')});
    };
    // A frame of the log: a page and its header.
    const long long frame = _store->withConnection([](sqlite::Connection& db) {
        const nlohmann::ordered_json size = db.queryValue("PRAGMA page_size")->toJson();
        return (size.is_string() ? std::stoll(size.get<std::string>()) : size.get<long long>()) + 24;
    });
    std::map<int, int> anew;
    for (const int checkpoints : {sqlite::UnflushedRun::kUsualLogCheckpoints, 8}) {
        SCOPED_TRACE(std::to_string(checkpoints) + " checkpoints");
        _store->withConnection([](sqlite::Connection& db) { db.query("PRAGMA wal_checkpoint(TRUNCATE)"); });
        sqlite::UnflushedRun run(*_store, checkpoints);
        for (int i = 0; i < 40; ++i) {
            if (run.startsLogAnew()) ++anew[checkpoints];
            run.transaction(manyRows);
        }
        run.finish();
        EXPECT_FALSE(run.startsLogAnew());
        // Its length, then at most one more transaction before the whole copy and the page with
        // which the copy's connection started it anew.
        EXPECT_LE(static_cast<long long>(fs::file_size(file().string() + "-wal")),
                  (checkpoints * kCheckpointPages + 61) * frame);
    }
    EXPECT_GT(anew[8], 0);
    EXPECT_LT(anew[8], anew[sqlite::UnflushedRun::kUsualLogCheckpoints]);
    EXPECT_EQ(rowsInTheFileAlone(), 2 * 40 * 200);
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
