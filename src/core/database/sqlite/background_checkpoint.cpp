#include "core/database/sqlite/background_checkpoint.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>

#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/log_restart.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/database/sqlite/unflushed_transaction.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::sqlite {

BackgroundCheckpoint::BackgroundCheckpoint(SqliteDatabase& database) : _database(database) {}

BackgroundCheckpoint::~BackgroundCheckpoint() {
    if (!_running.valid()) return;
    try {
        _running.get();
    } catch (const std::exception&) {
        // Left to the store's own checkpoints.
    }
}

void BackgroundCheckpoint::start() {
    if (_running.valid()) return;
    if (_underLock) {
        flushStore(_database);
        return;
    }
    _running = std::async(std::launch::async, [this] { checkpointAside(); });
}

bool BackgroundCheckpoint::done() const {
    return !_running.valid() || _running.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void BackgroundCheckpoint::wait() {
    if (!_running.valid()) return;
    try {
        _running.get();
        ++_copies;
        _longestCopy = std::max(_longestCopy, _lastCopy);
    } catch (const std::exception&) {
        _underLock = true;
        _aside.reset();
        flushStore(_database);
    }
}

bool BackgroundCheckpoint::startLogAnew(Connection* store) {
    if (_running.valid() || _underLock || !_aside || !_wholeCopy) return false;
    _wholeCopy = false;
    return commitNothingAside(store ? *store : *_aside);
}

void BackgroundCheckpoint::checkpointAside() {
    const auto began = std::chrono::steady_clock::now();
    if (!_aside) {
        const auto file = _database.databasePath();
        if (!file) throw refusalError(RefusalCode::database_not_open);
        // Keyed with the store's key, read-write.
        _aside.emplace(_database.openPortableDatabase(*file, true));
        // A checkpoint flushes the log before its copy and the database file after it.
        _aside->execute("PRAGMA synchronous = FULL");
    }
    // PASSIVE: copies what no reader still needs and waits for no one; the store's commits and
    // reads go on during the copy. Its row: busy, the log's frames, the frames copied.
    const auto copied = _aside->query("PRAGMA wal_checkpoint(PASSIVE)");
    const auto frames = [&](const char* column) {
        const auto at = copied.empty() ? nullptr : &copied.front();
        return at && at->contains(column) && at->at(column).is_number_integer() ? at->at(column).get<long long>() : -1;
    };
    _wholeCopy = frames("log") > 0 && frames("log") == frames("checkpointed");
    // After a copy of the whole log the engine has flushed the database file itself.
    if (!_wholeCopy) {
        // The engine flushes the database file only after a copy that reached the end of the
        // log; one that a commit overtook leaves its pages to the system's cache. They would pile
        // up there until the copy that lets the log start anew, whose flush then writes them all
        // while a transaction waits for it, or until the system writes them out during a commit's
        // own flush. Flushed here, on this thread, each copy's pages reach the disk while the
        // store's work goes on.
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(_aside->handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
            file->pMethods) {
            const int flushed = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
            // A failed flush is left to the store's own checkpoint (wait() runs it under the lock).
            if (flushed != SQLITE_OK) throw SqliteError(flushed, flushed, "The database file could not be flushed.");
        }
    }
    _lastCopy = std::chrono::steady_clock::now() - began;
}

}  // namespace shelvora::sqlite
