#include "core/database/sqlite/checkpoint_aside_scope.h"

#include <algorithm>
#include <exception>

#include "core/database/sqlite/unflushed_transaction.h"

namespace shelvora::sqlite {

namespace {

thread_local CheckpointAsideScope* tCheckpointAsideScope = nullptr;

}  // namespace

CheckpointAsideScope::CheckpointAsideScope(SqliteDatabase& database, LogFlusher* flusher)
    : _database(database),
      _flusher(flusher && flusher->usable() ? flusher : nullptr),
      _run(database, UnflushedRun::kUsualLogCheckpoints,
           _flusher ? UnflushedRun::Commits::unflushed : UnflushedRun::Commits::flushed) {
    if (tCheckpointAsideScope) return;
    tCheckpointAsideScope = this;
    _active = true;
}

CheckpointAsideScope::~CheckpointAsideScope() {
    if (_active) tCheckpointAsideScope = nullptr;
    try {
        _run.settle();
    } catch (const std::exception&) {
        // A copy that failed is left to the store's own checkpoints.
    }
}

CheckpointAsideScope::Figures CheckpointAsideScope::figures() const {
    Figures figures = _figures;
    figures.copies = _run.copies();
    figures.longestCopy = _run.longestCopy();
    return figures;
}

bool CheckpointAsideScope::ranThroughScope(SqliteDatabase& database, const std::function<void(Connection&)>& work) {
    CheckpointAsideScope* scope = tCheckpointAsideScope;
    if (!scope || &scope->_database != &database || scope->_running) return false;
    scope->_running = true;
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{scope->_running};
    const auto held = scope->_run.transaction(work);
    ++scope->_figures.commits;
    scope->_figures.longestCommit = std::max(scope->_figures.longestCommit, held);
    scope->_figures.held += held;
    if (scope->_flusher) {
        const auto flushing = std::chrono::steady_clock::now();
        // Committed, not yet flushed: when the flusher fails, a checkpoint (which flushes the log
        // first) makes it durable under the store's lock, and the commits after it flush again.
        if (!scope->_flusher->flush()) {
            flushStore(database);
            scope->_flusher = nullptr;
            scope->_run.commitFlushed();
        }
        const auto flushed = std::chrono::steady_clock::now() - flushing;
        scope->_figures.longestFlush = std::max(scope->_figures.longestFlush, flushed);
        scope->_figures.flushing += flushed;
    }
    return true;
}

}  // namespace shelvora::sqlite
