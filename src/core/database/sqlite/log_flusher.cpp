#include "core/database/sqlite/log_flusher.h"

#include <exception>

#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::sqlite {

LogFlusher::LogFlusher(SqliteDatabase& database) : _database(database) {}

bool LogFlusher::openLocked() {
    if (_failed) return false;
    if (_connection) return true;
    try {
        const auto file = _database.databasePath();
        if (!file) {
            _failed = true;
            return false;
        }
        _connection.emplace(_database.openPortableDatabase(*file, true, true));
        // A read opens the connection's handle of the log, which the flushes use.
        _connection->queryValue("SELECT COUNT(*) FROM sqlite_master");
        return true;
    } catch (const std::exception&) {
        _connection.reset();
        _failed = true;
        return false;
    }
}

bool LogFlusher::usable() {
    std::lock_guard lock(_mutex);
    return openLocked();
}

bool LogFlusher::flush() {
    std::lock_guard lock(_mutex);
    if (!openLocked()) return false;
    sqlite3_file* log = nullptr;
    // The log's file as this connection holds it; a flush of it reaches every connection's writes.
    if (sqlite3_file_control(_connection->handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
        !log->pMethods) {
        _failed = true;
        return false;
    }
    if (log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) != SQLITE_OK) {
        _failed = true;
        return false;
    }
    return true;
}

}  // namespace shelvora::sqlite
