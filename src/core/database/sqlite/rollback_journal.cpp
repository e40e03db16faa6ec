#include "core/database/sqlite/rollback_journal.h"

#include <sqlcipher/sqlite3.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "core/utils/support_logger.h"

namespace shelvora::sqlite {

namespace {

std::string journalMode(Connection& db, const char* pragma) {
    const auto mode = db.queryValue(pragma);
    return mode ? mode->toJson().get<std::string>() : std::string();
}

}  // namespace

RollbackJournal::RollbackJournal(Connection& db) : _db(db) {
    if (_db.inTransaction() || journalMode(_db, "PRAGMA journal_mode") != "wal") return;
    // No wait for the other connections: the work is as sound in the log, only slower.
    const int busyTimeout = Connection::kBusyTimeoutMilliseconds;
    sqlite3_busy_timeout(_db.handle(), 0);
    try {
        _active = journalMode(_db, "PRAGMA journal_mode = DELETE") == "delete";
    } catch (const SqliteError&) {
        // Another connection holds the file open: the log stays.
    }
    sqlite3_busy_timeout(_db.handle(), busyTimeout);
}

RollbackJournal::~RollbackJournal() {
    if (!_active) return;
    try {
        restore();
    } catch (const std::exception& error) {
        SupportLogger::error("RollbackJournal", "walRestoreFailed", error.what());
    }
}

void RollbackJournal::restore() {
    if (!_active) return;
    if (journalMode(_db, "PRAGMA journal_mode = WAL") != "wal") {
        throw std::runtime_error("The database did not return to its write-ahead log.");
    }
    _active = false;
}

}  // namespace shelvora::sqlite
