#include "core/database/sqlite/commit_log_checkpoints.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/background_checkpoint.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/background_executor.h"

namespace shelvora::sqlite {

struct CommitLogCheckpointsState {
    explicit CommitLogCheckpointsState(SqliteDatabase& store) : database(store) {}

    SqliteDatabase& database;
    std::mutex run;  // one copy at a time; taken before the store's lock, never inside it
    std::atomic<bool> live{false};  // set without `run`: install() runs under the store's lock
    std::optional<BackgroundCheckpoint> checkpoint;  // guarded by run
    std::atomic<bool> installed{false};
    // A copy posted and not yet ended: the next is posted once it has, so copies come one at a
    // time and no faster than each takes.
    std::atomic<bool> posted{false};
    std::atomic<int> ownCopiers{0};
    std::weak_ptr<CommitLogCheckpointsState> self;  // what a posted copy holds: an outside executor may outlive the store

    void copyAside() {
        std::lock_guard lock(run);
        struct Ended {
            std::atomic<bool>& posted;
            ~Ended() { posted = false; }
        } ended{posted};
        // Work that copies the log itself began after this was posted.
        if (!live || ownCopiers > 0) return;
        if (!checkpoint) checkpoint.emplace(database);
        checkpoint->start();
        // A failed copy runs again under the store's lock.
        checkpoint->wait();
    }
};

namespace {

// Called by the engine after each commit of the connection, with the store's lock held.
int afterCommit(void* arg, sqlite3* db, const char* name, int pages) {
    auto* state = static_cast<CommitLogCheckpointsState*>(arg);
    if (pages >= CommitLogCheckpoints::kCheckpointPages) {
        // What the engine's own hook does (its errors are not the commit's): a copy aside that
        // still runs makes it give way at once, and a later commit copies what is left.
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    if (pages < CommitLogCheckpoints::kAsidePages || state->ownCopiers > 0 || state->posted.exchange(true)) {
        return SQLITE_OK;
    }
    try {
        // The store outlives its background work, which it stops before it goes.
        state->database.backgroundWork().post([weak = state->self] {
            const auto held = weak.lock();
            if (!held) return;
            try {
                held->copyAside();
            } catch (const std::exception&) {
                // Left to the next one, or to the commits' own copy.
            }
        });
    } catch (const std::exception&) {
        state->posted = false;
    }
    return SQLITE_OK;
}

// One for each store that is alive. Never destroyed: the process-wide store closes during the
// static objects' destruction, and its close still reaches its own.
std::mutex& storesMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::unordered_map<const SqliteDatabase*, std::unique_ptr<CommitLogCheckpoints>>& stores() {
    static auto* kept = new std::unordered_map<const SqliteDatabase*, std::unique_ptr<CommitLogCheckpoints>>;
    return *kept;
}

}  // namespace

CommitLogCheckpoints& CommitLogCheckpoints::of(SqliteDatabase& database) {
    std::lock_guard lock(storesMutex());
    auto& kept = stores()[&database];
    if (!kept) kept = std::make_unique<CommitLogCheckpoints>(database);
    return *kept;
}

void CommitLogCheckpoints::forget(const SqliteDatabase& database) {
    std::unique_ptr<CommitLogCheckpoints> gone;
    {
        std::lock_guard lock(storesMutex());
        const auto found = stores().find(&database);
        if (found == stores().end()) return;
        gone = std::move(found->second);
        stores().erase(found);
    }
    // Its stop waits for a running copy: outside the list's lock.
}

CommitLogCheckpoints::OwnCopies::OwnCopies(CommitLogCheckpoints& checkpoints) : _state(checkpoints._state) {
    ++_state->ownCopiers;
}

CommitLogCheckpoints::OwnCopies::~OwnCopies() { --_state->ownCopiers; }

CommitLogCheckpoints::CommitLogCheckpoints(SqliteDatabase& database)
    : _state(std::make_shared<CommitLogCheckpointsState>(database)) {
    _state->self = _state;
}

CommitLogCheckpoints::~CommitLogCheckpoints() { stop(); }

void CommitLogCheckpoints::install(Connection& db) {
    _state->live = true;
    sqlite3_wal_hook(db.handle(), afterCommit, _state.get());
    _state->installed = true;
}

bool CommitLogCheckpoints::installed() const { return _state->installed; }

void CommitLogCheckpoints::stop() {
    std::lock_guard lock(_state->run);
    _state->live = false;
    _state->installed = false;
    // Waits for a copy that still runs and closes its connection.
    _state->checkpoint.reset();
}

}  // namespace shelvora::sqlite
