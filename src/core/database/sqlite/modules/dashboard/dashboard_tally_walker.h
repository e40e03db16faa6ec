#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/database/sqlite/hold_paced_batch.h"

namespace shelvora {
class BackgroundExecutor;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::dashboard {

// Walks the dashboard tallies' counts under way (beginDashboardTallies) on a background executor:
// each task counts one rowid range in its own transaction, sized to hold the store about 40 ms,
// then posts the next, until every group is counted. The store stays free between ranges.
class DashboardTallyWalker : public std::enable_shared_from_this<DashboardTallyWalker> {
public:
    DashboardTallyWalker(SqliteDatabase& database, std::shared_ptr<BackgroundExecutor> executor);

    // Posts the walk unless it is posted already or stopped.
    void start();
    // No range begins after this returns, other than one already running; a task still queued
    // returns at once. Called before the store closes.
    void stop();

private:
    void walkOneRange();

    SqliteDatabase& _database;
    std::shared_ptr<BackgroundExecutor> _executor;
    std::mutex _mutex;
    bool _posted = false;
    bool _stopped = false;
    sqlite::HoldPacedBatch _rows;
    // The group the last range walked.
    std::string _group;
};

}  // namespace shelvora::dashboard
