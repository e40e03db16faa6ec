#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/database/sqlite/hold_paced_batch.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class BackgroundExecutor;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::sqlite {
class UnflushedRun;
}

struct sqlite3;

namespace shelvora::dashboard {

// Walks the dashboard tallies' counts under way (beginDashboardTallies) on a background executor:
// each task counts one rowid range, then posts the next, until every group is counted. A range is
// counted on a connection of its own without the store's lock, and its counts are added in a
// short transaction when nothing was committed meanwhile; else it is counted again in its own
// transaction, sized to hold the store about 40 ms and cut short once that time is spent, after
// which the store stays free about as long. The commits do not wait for the disk (a lost one only
// leaves its range to be counted again); the log is copied aside.
class DashboardTallyWalker : public std::enable_shared_from_this<DashboardTallyWalker> {
public:
    DashboardTallyWalker(SqliteDatabase& database, std::shared_ptr<BackgroundExecutor> executor);
    ~DashboardTallyWalker();

    // Posts the walk unless it is posted already or stopped.
    void start();
    // No range begins after this returns, other than one already running; a task still queued
    // returns at once. Called before the store closes.
    void stop();

private:
    void walkOneRange();
    // The next range's counts read on the walk's own connection; nothing when it has none.
    std::optional<DashboardTalliesReadAhead> readAhead(std::size_t rows);
    // Paces every range from a small one again when the walk reaches another group.
    // Answers whether it did.
    bool follow(const std::string& group);
    // Closes the walk's own connections (its reader and its copies of the log).
    void endRun();

    SqliteDatabase& _database;
    std::shared_ptr<BackgroundExecutor> _executor;
    std::mutex _mutex;
    bool _posted = false;
    bool _stopped = false;
    // Ranges counted with the store held, sized by their hold; ranges read ahead, by the time
    // their reading took and by the hold of the transaction that adds them.
    sqlite::HoldPacedBatch _rows;
    sqlite::HoldPacedBatch _aheadRows;
    // The group the last range walked.
    std::string _group;
    // Held while a range reads or writes through the connections below.
    std::mutex _runMutex;
    std::optional<sqlite::Connection> _reader;
    std::atomic<sqlite3*> _reading{nullptr};  // the reader's handle while it reads, for stop() to interrupt
    bool _readerRefused = false;  // no file or key to open it with: ranges read under the lock only
    std::unique_ptr<sqlite::UnflushedRun> _run;
};

}  // namespace shelvora::dashboard
