#include "core/database/sqlite/modules/collection_items/search_text_idle_merges.h"

#include <exception>
#include <mutex>

#include "core/database/sqlite/modules/collection_items/collection_import_job_records.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/text_index_merge_pause.h"
#include "core/database/sqlite/text_index_merge_steps.h"
#include "core/utils/background_executor.h"

namespace shelvora::collection {

struct SearchTextIdleMerges::State {
    explicit State(SqliteDatabase& store) : database(store) {}

    SqliteDatabase& database;
    std::mutex pass;  // one pass at a time; held while it runs
    mutable std::mutex mutex;
    bool alive = true;
    bool queued = false;
    long long steps = 0;
    std::chrono::steady_clock::duration longest{};

    void run() {
        std::lock_guard running(pass);
        {
            std::lock_guard lock(mutex);
            if (!alive) return;
        }
        for (const char* table : kImportMergePausedTextIndexes) {
            for (bool merged = true; merged;) {
                // Every change to the store posts a pass, and most leave nothing to merge: that is
                // read without a write transaction, which would wait for any other writer first
                // (a closed store refuses the transaction below, as before).
                bool due = true;
                const bool read = database.withOpenConnection([&](sqlite::Connection& db) {
                    due = !sqlite::textIndexMergePauseRunning(db, table) && sqlite::textIndexMergeStepDue(db, table);
                });
                if (read && !due) break;
                const auto started = std::chrono::steady_clock::now();
                database.executeTransaction([&](sqlite::Connection& db) {
                    // An import's call merges with steps of its own between its holds.
                    merged = !sqlite::textIndexMergePauseRunning(db, table) && sqlite::mergeTextIndexStep(db, table);
                });
                if (!merged) break;
                const auto took = std::chrono::steady_clock::now() - started;
                std::lock_guard lock(mutex);
                ++steps;
                if (took > longest) longest = took;
            }
        }
    }
};

namespace {

// Posts a pass of `state` unless one waits to run.
void post(const std::shared_ptr<SearchTextIdleMerges::State>& state) {
    {
        std::lock_guard lock(state->mutex);
        if (state->queued || !state->alive) return;
        state->queued = true;
    }
    state->database.backgroundWork().post([weak = std::weak_ptr<SearchTextIdleMerges::State>(state)] {
        const auto posted = weak.lock();
        if (!posted) return;
        {
            std::lock_guard lock(posted->mutex);
            posted->queued = false;
        }
        try {
            posted->run();
        } catch (const std::exception&) {
            // A closed store or a failed step: the next change posts the pass again.
        }
    });
}

}  // namespace

SearchTextIdleMerges::SearchTextIdleMerges(SqliteDatabase& database) : _state(std::make_shared<State>(database)) {}

SearchTextIdleMerges::~SearchTextIdleMerges() {
    if (_listener) _state->database.removeChangeListener(*_listener);
    std::lock_guard running(_state->pass);
    std::lock_guard lock(_state->mutex);
    _state->alive = false;
}

void SearchTextIdleMerges::mergeAtIdle() {
    if (_listener) return;
    _listener = _state->database.addChangeListener([weak = std::weak_ptr<State>(_state)](std::uint64_t) {
        if (const auto state = weak.lock()) post(state);
    });
}

void SearchTextIdleMerges::mergeNow() { _state->run(); }

long long SearchTextIdleMerges::steps() const {
    std::lock_guard lock(_state->mutex);
    return _state->steps;
}

std::chrono::steady_clock::duration SearchTextIdleMerges::longestStep() const {
    std::lock_guard lock(_state->mutex);
    return _state->longest;
}

}  // namespace shelvora::collection
