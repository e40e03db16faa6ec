#pragma once

#include <chrono>
#include <functional>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/unflushed_run.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::sqlite {

// While it lives, every outermost transaction this thread runs on the store commits without
// copying the write-ahead log into the database file under the store's lock: once the log has
// reached the size of a checkpoint, the copy runs on a connection and a thread of its own
// (UnflushedRun with flushed commits, so each transaction is durable at once). For background work
// of many short transactions (a notification pass) beside which the desk keeps working: an
// automatic checkpoint at one of its commits, with its two flushes, held the store for hundreds of
// milliseconds. Scopes do not nest; one made inside another's life on the same thread is idle.
class CheckpointAsideScope {
public:
    struct Figures {
        int commits = 0;
        std::chrono::steady_clock::duration longestCommit{};
        int copies = 0;
        std::chrono::steady_clock::duration longestCopy{};
    };

    explicit CheckpointAsideScope(SqliteDatabase& database);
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
    UnflushedRun _run;
    bool _active = false;
    bool _running = false;
    Figures _figures;
};

}  // namespace shelvora::sqlite
