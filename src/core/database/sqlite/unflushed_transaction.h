#pragma once

#include <functional>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::sqlite {

// Runs work in a transaction of the store (as executeTransaction does) whose commit does not wait
// for the disk to flush it; the log's checkpoints (two flushes each) still come at the usual size.
// The connection's own settings are back before the store's lock is let go, so no other work's
// commit is affected. A power loss may then lose this transaction and those after it that did not
// flush either, never corrupt the store or lose an earlier flushed one; the next commit that
// flushes, or flushStore, makes them all durable.
//
// For long rewrites of rows that can be written again, in many short transactions whose flushes
// would cost more than their work: the rewrite ends with flushStore.
void executeUnflushedTransaction(SqliteDatabase& database, const std::function<void(Connection&)>& work);

// The same transaction, whose commit copies nothing of the log either: answers how many times the
// log holds the usual size of a checkpoint (0 below it). From 1 on, the caller has the log copied
// before it grows by much more (UnflushedRun, BackgroundCheckpoint or flushStore), as a step of
// its own that work waiting for the store can come before.
int commitUnflushed(SqliteDatabase& database, const std::function<void(Connection&)>& work);

// The same, with a commit that waits for the disk as the store's usual ones do (durable at once):
// only the copy of the log is left to the caller.
int commitWithoutCheckpoint(SqliteDatabase& database, const std::function<void(Connection&)>& work);

// Makes every commit of the store durable, those of executeUnflushedTransaction included: a
// checkpoint of the write-ahead log, which syncs the log and then the database.
void flushStore(SqliteDatabase& database);

}  // namespace shelvora::sqlite
