#include "core/database/sqlite/commit_log_checkpoints.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/unflushed_run.h"
#include "core/utils/background_executor.h"
#include "file_alone_rows.h"
#include "store_test_support.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace shelvora::testing;
using sqlite::CommitLogCheckpoints;

class CommitLogCheckpointsTest : public ::testing::Test {
protected:
    // With `background` the store's copies go to it; without, to its own worker thread.
    void open(std::shared_ptr<BackgroundExecutor> background) {
        seedMigratedStore(file(), kKeyA);
        auto options = storeOptions(file(), _keys);
        options.backgroundExecutor = std::move(background);
        _store = std::make_unique<SqliteDatabase>(std::move(options));
        _store->init();
        _store->executeTransaction(
            [](sqlite::Connection& db) { db.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"); });
        _store->withConnection([](sqlite::Connection& db) { db.query("PRAGMA wal_checkpoint(TRUNCATE)"); });
    }
    fs::path file() const { return _data.root() / "store.sqlite"; }
    // About 50 pages of the log: a desk write's transaction, a few times over.
    void commitRows() {
        _store->executeTransaction([](sqlite::Connection& db) { insertRows(db); });
        _committed += 200;
    }
    static void insertRows(sqlite::Connection& db) {
        for (int i = 0; i < 200; ++i) db.execute("INSERT INTO notes (body) VALUES (?)", {std::string(1000, 'x')});
    }
    long long rowsInTheFileAlone() {
        return shelvora::testing::rowsInTheFileAlone(
            file(), _data.root() / ("alone-" + std::to_string(_copies++) + ".sqlite"), kKeyA, "notes");
    }
    // The most pages the log has held: its file never shrinks while the store is open.
    long long logPagesAtMost() {
        const auto pageSize = _store->withConnection([](sqlite::Connection& db) {
            const auto value = db.queryValue("PRAGMA page_size")->toJson();
            return value.is_string() ? std::stoll(value.get<std::string>()) : value.get<long long>();
        });
        return static_cast<long long>(fs::file_size(file().string() + "-wal")) / (pageSize + 24);
    }
    long long rowsInTheStore() {
        return _store->withConnection(
            [](sqlite::Connection& db) { return db.queryValue("SELECT COUNT(*) FROM notes")->toJson().get<long long>(); });
    }

    IsolatedDataFolder _data;
    std::shared_ptr<FixedKeyProvider> _keys = std::make_shared<FixedKeyProvider>(kKeyA);
    std::unique_ptr<SqliteDatabase> _store;
    long long _committed = 0;
    int _copies = 0;
};

// From half the checkpoint's size the commits post one copy and copy nothing themselves; with the
// background work never run, a commit copies the log itself at the usual size, so the log never
// grows by more than a transaction past it, however long the writes go on.
TEST_F(CommitLogCheckpointsTest, TheCommitsPostOneCopyAsideAndStillCopyTheLogAtTheUsualSize) {
    const auto background = std::make_shared<ManualBackgroundExecutor>();
    open(background);
    while (logPagesAtMost() < CommitLogCheckpoints::kAsidePages - 100) commitRows();
    EXPECT_EQ(background->pending(), 0u) << "a copy was posted before half the size";
    while (logPagesAtMost() < CommitLogCheckpoints::kCheckpointPages - 100) commitRows();
    EXPECT_EQ(rowsInTheFileAlone(), 0) << "a commit copied the log";
    EXPECT_EQ(background->pending(), 1u) << "one copy waits, however many commits passed half the size";

    for (int i = 0; i < 100; ++i) commitRows();
    EXPECT_LE(logPagesAtMost(), CommitLogCheckpoints::kCheckpointPages + 100);
    EXPECT_GT(rowsInTheFileAlone(), 0) << "no commit copied the log at the usual size";
    EXPECT_EQ(rowsInTheStore(), _committed);

    // The copy posted runs on its own connection, and the store stays whole.
    background->drain();
    commitRows();
    EXPECT_EQ(rowsInTheStore(), _committed);
    _store->close();
    EXPECT_EQ(rowsInTheFileAlone(), _committed);
}

// A copy aside that no commit overtakes takes all of the log, and the next commit starts the log
// anew: the log's file is reused instead of growing, with nothing left for a commit to copy.
TEST_F(CommitLogCheckpointsTest, ACopyAsideOnAQuietDeskLetsTheLogStartAnew) {
    const auto background = std::make_shared<ManualBackgroundExecutor>();
    open(background);
    while (background->pending() == 0) commitRows();
    const long long longest = logPagesAtMost();
    ASSERT_LT(longest, CommitLogCheckpoints::kCheckpointPages);
    EXPECT_EQ(background->drain(), 1);
    EXPECT_EQ(rowsInTheFileAlone(), _committed) << "the copy aside left part of the log";

    const long long copied = _committed;
    for (int i = 0; i < 6; ++i) commitRows();
    EXPECT_EQ(logPagesAtMost(), longest) << "the log grew on instead of starting anew";
    EXPECT_EQ(rowsInTheFileAlone(), copied) << "a commit copied the log";
    EXPECT_EQ(rowsInTheStore(), _committed);
}

// The close waits for a copy aside and closes its connection first, so the store's close, the
// file's last, still folds all of the log into the file: right after the copy was posted, and
// after it ran and kept its connection for the next.
TEST_F(CommitLogCheckpointsTest, ACloseWaitsForTheCopyAsideAndFoldsInTheWholeLog) {
    for (const bool ranFirst : {false, true}) {
        SCOPED_TRACE(ranFirst ? "after the copy ran" : "right after it was posted");
        _committed = 0;
        for (const char* end : {"", "-wal", "-shm"}) fs::remove(file().string() + end);
        open(nullptr);
        while (logPagesAtMost() < CommitLogCheckpoints::kAsidePages + 20) commitRows();
        if (ranFirst) {
            dynamic_cast<ThreadBackgroundExecutor&>(_store->backgroundWork()).waitUntilIdle();
            commitRows();
        }
        _store->close();
        EXPECT_FALSE(fs::exists(file().string() + "-wal")) << "the close left the log behind";
        EXPECT_EQ(rowsInTheFileAlone(), _committed);
        _store.reset();
    }
}

// Work that copies the log aside itself is the only copier while it lives: the store's commits
// post none meanwhile (they still copy the log at the usual size), and post again once it ends.
TEST_F(CommitLogCheckpointsTest, NoCopyIsPostedWhileARunCopiesTheLogItself) {
    const auto background = std::make_shared<ManualBackgroundExecutor>();
    open(background);
    {
        sqlite::UnflushedRun run(*_store, sqlite::UnflushedRun::kUsualLogCheckpoints,
                                 sqlite::UnflushedRun::Commits::flushed);
        for (int i = 0; i < 60; ++i) {
            if (i % 3 == 0) {
                commitRows();
            } else {
                run.transaction(insertRows);
                _committed += 200;
            }
        }
        EXPECT_EQ(background->pending(), 0u) << "the store posted a copy beside the run's";
        run.finish();
    }
    // The run's last copy took all of the log: about ten commits fill it to half the size again.
    for (int i = 0; i < 20 && background->pending() == 0; ++i) commitRows();
    EXPECT_EQ(background->pending(), 1u) << "no copy posted after the run";
    background->drain();
    EXPECT_EQ(rowsInTheStore(), _committed);
    _store->close();
    EXPECT_EQ(rowsInTheFileAlone(), _committed);
}

// A reader's open transaction keeps a copy aside from copying past what it reads: it still sees
// its state, the log is copied once it has gone, and the store is sound throughout.
TEST_F(CommitLogCheckpointsTest, ACopyAsideMeetingAReaderLeavesItsViewAndTheStoreSound) {
    open(nullptr);
    auto& worker = dynamic_cast<ThreadBackgroundExecutor&>(_store->backgroundWork());
    commitRows();
    auto reader = openDirect(file(), kKeyA);
    reader.execute("BEGIN");
    const auto seen = reader.queryValue("SELECT COUNT(*) FROM notes")->toJson().get<long long>();
    for (int i = 0; i < 30; ++i) commitRows();
    worker.waitUntilIdle();
    EXPECT_EQ(reader.queryValue("SELECT COUNT(*) FROM notes")->toJson().get<long long>(), seen);
    EXPECT_LE(rowsInTheFileAlone(), seen) << "the copy went past the reader's state";
    reader.execute("COMMIT");

    for (int i = 0; i < 30; ++i) commitRows();
    worker.waitUntilIdle();
    EXPECT_GT(rowsInTheFileAlone(), seen);
    EXPECT_EQ(_store->withConnection([](sqlite::Connection& db) {
        return db.queryValue("PRAGMA integrity_check")->toJson().get<std::string>();
    }),
              "ok");
    EXPECT_EQ(reader.queryValue("SELECT COUNT(*) FROM notes")->toJson().get<long long>(), _committed);
    reader.close();
    _store->close();
    EXPECT_EQ(rowsInTheFileAlone(), _committed);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
