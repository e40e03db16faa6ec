#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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
// each task counts a few consecutive rowid ranges, then posts the next, until every group is
// counted. The ranges are counted at once on connections of their own without the store's lock
// (cold pages come from the disk while other ranges count), and their counts are added in one
// short transaction when nothing was committed meanwhile; else the next range is counted again in
// its own transaction, sized to hold the store about 40 ms and cut short once that time is spent,
// after which the store stays free about as long. The commits do not wait for the disk (a lost one only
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
    // The counts of the next ranges of `rows` rowids, read on the walk's own connections, in
    // order up to the first that could not be read; none when it has no connections.
    std::vector<DashboardTalliesReadAhead> readAhead(std::size_t rows);
    // Counts the copies group from one snapshot on the walk's connections when it is under way and
    // its indexes serve (dashboard_tallies.h); answers whether any group remains, nothing when it
    // did not count them.
    std::optional<bool> countCopiesAtOnce();
    // Opens the walk's own connections unless they are open; false when it cannot.
    bool openReaders();
    // Runs `work` for each reader at once, each on a thread of its own.
    void onEachReader(const std::function<void(std::size_t)>& work);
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
    // On a store the system has not cached, each reader waits for its pages one at a time from
    // the disk: the readers keep that many reads in flight. A busy disk answers each read ten
    // times slower (3-4 ms), and the count's time then falls with each reader added: at 1M copies
    // 42 s with eight, 28 s with sixteen, 23 s with twenty-four; in later runs alternated within
    // the hour, 9.3-9.8 s with forty-eight against 9.4-18.7 s with twenty-four.
    static constexpr std::size_t kReaders = 48;
    std::vector<sqlite::Connection> _readers;
    // Their handles while they read, for stop() to interrupt.
    std::array<std::atomic<sqlite3*>, kReaders> _reading{};
    bool _readerRefused = false;  // no file or key to open it with: ranges read under the lock only
    bool _snapshotRefused = false;  // counting the copies at once failed: they are walked in ranges
    std::unique_ptr<sqlite::UnflushedRun> _run;
};

}  // namespace shelvora::dashboard
