#pragma once

#include <chrono>
#include <future>
#include <optional>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::sqlite {

// Checkpoints the store's write-ahead log on a connection and a thread of its own, so that the
// copy and its two flushes (the log, then the database file) never hold the store's lock: reads
// and others' short writes go on meanwhile. The engine starts the log anew at the next commit
// only once a checkpoint has copied all of it and flushed the database file (startLogAnew makes
// that commit one of this connection's own).
//
// For a long rewrite whose commits skip the checkpoint (commitUnflushed): a checkpoint copies what
// was committed before it began; for the log to be started anew, the rewrite now and then commits
// nothing until a checkpoint that began after its last commit has ended.
class BackgroundCheckpoint {
public:
    explicit BackgroundCheckpoint(SqliteDatabase& database);
    // Waits for the running checkpoint; its errors are dropped (the store's own checkpoints copy
    // the log later).
    ~BackgroundCheckpoint();
    BackgroundCheckpoint(const BackgroundCheckpoint&) = delete;
    BackgroundCheckpoint& operator=(const BackgroundCheckpoint&) = delete;

    // Starts a checkpoint unless one runs. The first opens the connection, keyed as the store is.
    void start();
    // Whether no checkpoint runs (wait() would return at once).
    bool done() const;
    // Returns once the running checkpoint (if any) has ended. One that failed (no connection of
    // its own: a store without a file or key provider; the engine's error) is run again under
    // the store's lock, as are all after it.
    void wait();
    // After a copy of all of the log (once wait() has returned, with no commit since), starts
    // the log anew on this connection with a commit that changes nothing, so that the flush of
    // the new log's header is made on the caller's thread without the store's lock: left to the
    // store's next commit, that flush held the store, on a busy disk for a hundred milliseconds
    // and more. Answers whether its commit was made. Another connection writing is never waited
    // for; then, or with a reader of the log in the way, the store's next commit starts the log
    // anew as the engine does by itself. Given `store` (the store's own connection, held by the
    // caller), the commit is made there instead: its flush then holds the store, but the store's
    // connection keeps its pages, which a start anew on another connection makes it read again.
    bool startLogAnew(Connection* store = nullptr);
    // The copies aside that ended (counted by wait()) and the longest of them.
    int copies() const { return _copies; }
    std::chrono::steady_clock::duration longestCopy() const { return _longestCopy; }

private:
    void checkpointAside();

    SqliteDatabase& _database;
    std::optional<Connection> _aside;  // used by one checkpoint's thread at a time
    std::future<void> _running;
    bool _underLock = false;
    bool _wholeCopy = false;  // the last copy reached the log's end (written by its thread)
    std::chrono::steady_clock::duration _lastCopy{};  // written by the copy's thread, read after it
    int _copies = 0;
    std::chrono::steady_clock::duration _longestCopy{};
};

}  // namespace shelvora::sqlite
