#pragma once

#include <chrono>
#include <functional>

#include "core/database/sqlite/background_checkpoint.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::sqlite {

// A long rewrite in many short transactions, none of which waits for the disk (commitUnflushed).
// Once a commit has filled the log to the size of a checkpoint, the log is copied into the
// database file on a connection and a thread of its own (BackgroundCheckpoint), without the
// store's lock, while the transactions go on; each copy takes what was committed before it
// began. Only once the log holds a few times that size does the next transaction wait for the
// copies to take all of it, so that its commit starts the log anew and the log stays short. A
// power loss midway loses at most the last transactions, never corrupts the store; finish()
// makes them all durable.
class UnflushedRun {
public:
    explicit UnflushedRun(SqliteDatabase& database);
    UnflushedRun(const UnflushedRun&) = delete;
    UnflushedRun& operator=(const UnflushedRun&) = delete;

    // One transaction of the rewrite, after the copies it waits for (without the store's lock);
    // answers how long its commit held the store.
    std::chrono::steady_clock::duration transaction(const std::function<void(Connection&)>& work);
    // Copies the whole log into the database file and flushes both: every transaction so far is
    // durable, and the next commit starts the log anew.
    void finish();

private:
    SqliteDatabase& _database;
    BackgroundCheckpoint _checkpoint;
    bool _copying = false;
    bool _committedSince = false;  // since the running copy began
    bool _logLong = false;
};

}  // namespace shelvora::sqlite
