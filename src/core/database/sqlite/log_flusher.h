#pragma once

#include <mutex>
#include <optional>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::sqlite {

// Flushes the store's write-ahead log to the disk from a connection of its own, without the
// store's lock: a commit that did not wait for the disk (synchronous NORMAL) is durable once a
// flush begun after it has returned. On a busy disk the flush of a commit alone kept the desk
// waiting for hundreds of milliseconds; made here, the desk's reads and writes go on meanwhile.
// Opened at the first use and kept (opening keys the file); safe to share between threads.
class LogFlusher {
public:
    explicit LogFlusher(SqliteDatabase& database);
    LogFlusher(const LogFlusher&) = delete;
    LogFlusher& operator=(const LogFlusher&) = delete;

    // Whether flushes can be made: false for a store without a file or key at hand, or once a
    // flush failed (callers then let their commits flush, as the store's usual ones do).
    bool usable();
    // Flushes the log; answers false when it could not (the caller makes its commits durable
    // another way).
    bool flush();

private:
    bool openLocked();

    SqliteDatabase& _database;
    std::mutex _mutex;
    std::optional<Connection> _connection;
    bool _failed = false;
};

}  // namespace shelvora::sqlite
