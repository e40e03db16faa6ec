#include "core/database/sqlite/checkpoint_aside_scope.h"

#include <algorithm>
#include <exception>

namespace shelvora::sqlite {

namespace {

thread_local CheckpointAsideScope* tCheckpointAsideScope = nullptr;

}  // namespace

CheckpointAsideScope::CheckpointAsideScope(SqliteDatabase& database)
    : _database(database), _run(database, UnflushedRun::kUsualLogCheckpoints, UnflushedRun::Commits::flushed) {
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
    return true;
}

}  // namespace shelvora::sqlite
