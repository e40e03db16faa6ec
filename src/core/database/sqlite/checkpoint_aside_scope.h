#pragma once

#include <chrono>
#include <functional>

#include "core/database/sqlite/log_flusher.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/unflushed_run.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::sqlite {

// While it lives, every outermost transaction this thread runs on the store commits without
// copying the write-ahead log into the database file under the store's lock: once the log has
// reached the size of a checkpoint, the copy runs on a connection and a thread of its own
// (UnflushedRun). With a usable LogFlusher the commits do not wait for the disk either: the log is
// flushed after each one, once the store's lock is let go, before the transaction returns, so each
// is durable when its caller goes on; without one each commit flushes as usual. For background
// work of many short transactions (a notification pass) beside which the desk keeps working: an
// automatic checkpoint or a flush at one of its commits held the store for hundreds of
// milliseconds on a busy disk. Scopes do not nest; one made inside another's life on the same
// thread is idle.
class CheckpointAsideScope {
public:
    struct Figures {
        int commits = 0;
        std::chrono::steady_clock::duration longestCommit{};
        int copies = 0;
        std::chrono::steady_clock::duration longestCopy{};
        std::chrono::steady_clock::duration longestFlush{};
        // All the commits' holds of the store, and all the flushes after them.
        std::chrono::steady_clock::duration held{};
        std::chrono::steady_clock::duration flushing{};
    };

    explicit CheckpointAsideScope(SqliteDatabase& database, LogFlusher* flusher = nullptr);
    // Waits for a copy that still runs.
    ~CheckpointAsideScope();
    CheckpointAsideScope(const CheckpointAsideScope&) = delete;
    CheckpointAsideScope& operator=(const CheckpointAsideScope&) = delete;

    // Waits for a copy that still runs (the destructor does too).
    void settle() { _run.settle(); }
    // How long the commits held the store and how long the copies aside took, so far.
    Figures figures() const;

    // Runs `work` as the outermost transaction of `database` through this thread's scope, if one
    // lives for that store and is not already running one; answers whether it did.
    static bool ranThroughScope(SqliteDatabase& database, const std::function<void(Connection&)>& work);

private:
    SqliteDatabase& _database;
    LogFlusher* _flusher;
    UnflushedRun _run;
    bool _active = false;
    bool _running = false;
    Figures _figures;
};

}  // namespace shelvora::sqlite
