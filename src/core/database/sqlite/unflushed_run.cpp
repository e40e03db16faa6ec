#include "core/database/sqlite/unflushed_run.h"

#include <algorithm>

#include "core/database/sqlite/unflushed_transaction.h"

namespace shelvora::sqlite {

UnflushedRun::UnflushedRun(SqliteDatabase& database, int logCheckpoints, Commits commits)
    : _database(database),
      _ownCopies(CommitLogCheckpoints::of(database)),
      _checkpoint(database), _logCheckpoints(std::max(logCheckpoints, 1)), _commits(commits) {}

std::chrono::steady_clock::duration UnflushedRun::transaction(const std::function<void(Connection&)>& work) {
    return transaction(work, _commits);
}

void UnflushedRun::prepareNextTransaction() {
    if (_logLong) {
        // A copy that began after the last commit takes all of the log, which then starts anew.
        _checkpoint.wait();
        if (!_copying || _committedSince) {
            _checkpoint.start();
            _checkpoint.wait();
        }
        startLogAnew();
        _copying = _committedSince = _logLong = false;
    } else if (_copying && !_committedSince && _checkpoint.done()) {
        // A copy that ended with nothing committed since may have taken all of the log: it starts
        // anew here, on this thread, before this transaction's commit could start it with the
        // store held (no commit of this run can meet it meanwhile).
        _checkpoint.wait();
        startLogAnew();
        _copying = false;
    }
}

void UnflushedRun::startLogAnew() {
    using Clock = std::chrono::steady_clock;
    if (_inStoreWhileQuick && _lastLogStart <= kQuickLogStart) {
        bool made = false;
        _database.withConnection([&](Connection& store) {
            // Timed with the store held: what the flush kept others waiting.
            const auto began = Clock::now();
            made = _checkpoint.startLogAnew(&store);
            if (made) _lastLogStart = Clock::now() - began;
        });
        if (made) ++_logStartsInStore;
        return;
    }
    const auto began = Clock::now();
    if (!_checkpoint.startLogAnew()) return;
    _lastLogStart = Clock::now() - began;
    _logStartedAside = true;
}

std::chrono::steady_clock::duration UnflushedRun::transaction(const std::function<void(Connection&)>& work,
                                                              Commits commits) {
    prepareNextTransaction();
    const auto began = std::chrono::steady_clock::now();
    const int full = commits == Commits::flushed ? commitWithoutCheckpoint(_database, work)
                                                 : commitUnflushed(_database, work);
    const auto held = std::chrono::steady_clock::now() - began;
    _committedSince = _copying;
    if (full == 0) return held;
    _logLong = full >= _logCheckpoints;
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

void UnflushedRun::settle() {
    _checkpoint.wait();
    _copying = _committedSince = false;
}

}  // namespace shelvora::sqlite
