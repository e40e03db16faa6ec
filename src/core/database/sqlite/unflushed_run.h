#pragma once

#include <filesystem>
#include <functional>
#include <future>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::sqlite {

// A long rewrite in many short transactions, none of which waits for the disk (commitUnflushed).
// Once the log has reached the size of a checkpoint, it is written to the disk on a thread of its
// own while the transactions go on; the checkpoint follows before the next transaction once that
// writing is done, or at checkpoint(), so the checkpoint under the store's lock flushes little and
// the rewrite does not stand still for the log's flush. A power loss midway loses at most the
// last transactions, never corrupts the store; finish() makes them all durable.
class UnflushedRun {
public:
    explicit UnflushedRun(SqliteDatabase& database);
    ~UnflushedRun();
    UnflushedRun(const UnflushedRun&) = delete;
    UnflushedRun& operator=(const UnflushedRun&) = delete;

    // One transaction of the rewrite, after the checkpoint that is due if the log is on the disk.
    void transaction(const std::function<void(Connection&)>& work);
    // The checkpoint that is due, once the log's writing is done.
    void checkpoint();
    // The due checkpoint, then one that makes every transaction of the rewrite durable.
    void finish();

private:
    void checkpointIfDue(bool wait);

    SqliteDatabase& _database;
    std::filesystem::path _log;
    std::future<void> _logSynced;
};

}  // namespace shelvora::sqlite
