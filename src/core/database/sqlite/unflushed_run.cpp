#include "core/database/sqlite/unflushed_run.h"

#include <chrono>

#include "core/database/sqlite/unflushed_transaction.h"

namespace shelvora::sqlite {

UnflushedRun::UnflushedRun(SqliteDatabase& database) : _database(database), _log(logFile(database)) {}

UnflushedRun::~UnflushedRun() {
    // The log's writing refers to this run's path.
    if (_logSynced.valid()) _logSynced.wait();
}

void UnflushedRun::checkpointIfDue(bool wait) {
    if (!_logSynced.valid()) return;
    if (!wait && _logSynced.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    _logSynced.get();
    flushStore(_database);
}

void UnflushedRun::transaction(const std::function<void(Connection&)>& work) {
    checkpointIfDue(false);
    if (commitUnflushed(_database, work) && !_logSynced.valid()) {
        _logSynced = std::async(std::launch::async, [this] { syncLog(_log); });
    }
}

void UnflushedRun::checkpoint() { checkpointIfDue(true); }

void UnflushedRun::finish() {
    checkpointIfDue(true);
    flushStore(_database);
}

}  // namespace shelvora::sqlite
