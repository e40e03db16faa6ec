#include "core/database/sqlite/unflushed_run.h"

#include "core/database/sqlite/unflushed_transaction.h"

namespace shelvora::sqlite {

namespace {

// How many times the usual size of a checkpoint the log may grow to before the next transaction
// waits for the log to be copied whole.
constexpr int kLogCheckpoints = 3;

}  // namespace

UnflushedRun::UnflushedRun(SqliteDatabase& database) : _database(database), _checkpoint(database) {}

std::chrono::steady_clock::duration UnflushedRun::transaction(const std::function<void(Connection&)>& work) {
    if (_logLong) {
        // A copy that began after the last commit takes all of the log: the commit below starts it
        // anew.
        _checkpoint.wait();
        if (!_copying || _committedSince) {
            _checkpoint.start();
            _checkpoint.wait();
        }
        _copying = _committedSince = _logLong = false;
    }
    const auto began = std::chrono::steady_clock::now();
    const int full = commitUnflushed(_database, work);
    const auto held = std::chrono::steady_clock::now() - began;
    _committedSince = _copying;
    if (full == 0) return held;
    _logLong = full >= kLogCheckpoints;
    if (_copying && !_checkpoint.done()) return held;
    _checkpoint.wait();
    _checkpoint.start();
    _copying = true;
    _committedSince = false;
    return held;
}

void UnflushedRun::finish() {
    _checkpoint.wait();
    _checkpoint.start();
    _checkpoint.wait();
    _copying = _committedSince = _logLong = false;
}

}  // namespace shelvora::sqlite
