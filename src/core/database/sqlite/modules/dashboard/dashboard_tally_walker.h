#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/database/sqlite/hold_paced_batch.h"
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
// each task counts one rowid range in its own transaction, sized to hold the store about 40 ms and
// cut short once that time is spent, then posts the next, until every group is counted. The store
// stays free between ranges. Each range's rows are first read on a connection of its own without
// the store's lock (cold pages come from the disk then), and the commits do not wait for the disk
// (a lost one only leaves its range to be counted again); the log is copied aside.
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
    void readAhead(std::size_t rows);
    // Closes the walk's own connections (its reader and its copies of the log).
    void endRun();

    SqliteDatabase& _database;
    std::shared_ptr<BackgroundExecutor> _executor;
    std::mutex _mutex;
    bool _posted = false;
    bool _stopped = false;
    sqlite::HoldPacedBatch _rows;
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
