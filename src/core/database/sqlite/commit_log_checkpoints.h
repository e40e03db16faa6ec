#pragma once

#include <memory>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::sqlite {

struct CommitLogCheckpointsState;

// Moves most of the log's automatic checkpoint out of the store connection's commits. The engine
// copies the log into the database file inside the commit that fills it to the checkpoint's size,
// so every few desk writes one paid for the copy of the whole log under the store's lock. Once this
// is on the connection, a commit that fills the log to half that size posts a copy to the store's
// background work, which runs it on a connection and a thread of its own (BackgroundCheckpoint)
// while the desk goes on; the copies go on, one at a time, while the log grows. A commit that
// finds the log at the usual size still copies it itself, as the engine would, but only what the
// copies aside have not yet taken, and the store's next commit starts the log anew: the log stays
// as short as it always was, however busy the desk, and with the background work stopped, busy or
// never run (a tool, a test's manual executor) the commits copy it all as before. When the desk
// pauses during a copy aside, that copy reaches the log's end and the next commit starts the log
// anew with nothing left to copy. Commits still flush the log as before: what a crash leaves is
// unchanged.
//
// Work that copies the log aside itself (an unflushed run: an import's chunks, a recount, a
// notification pass) holds an OwnCopies while it lives: the store posts no copy of its own
// meanwhile, so that no two copies flush the file while that work reads; the commits' own copies
// at the usual size go on as the engine's did.
class CommitLogCheckpoints {
public:
    static constexpr int kCheckpointPages = 1000;  // the engine's own size
    static constexpr int kAsidePages = kCheckpointPages / 2;

    // While one lives, the store posts no copy of its own.
    class OwnCopies {
    public:
        explicit OwnCopies(CommitLogCheckpoints& checkpoints);
        ~OwnCopies();
        OwnCopies(const OwnCopies&) = delete;
        OwnCopies& operator=(const OwnCopies&) = delete;

    private:
        std::shared_ptr<CommitLogCheckpointsState> _state;
    };

    // The store's own, made at its first use; forget() ends it once the store has closed.
    static CommitLogCheckpoints& of(SqliteDatabase& database);
    static void forget(const SqliteDatabase& database);

    explicit CommitLogCheckpoints(SqliteDatabase& database);
    ~CommitLogCheckpoints();
    CommitLogCheckpoints(const CommitLogCheckpoints&) = delete;
    CommitLogCheckpoints& operator=(const CommitLogCheckpoints&) = delete;

    // Puts the hook on the store's connection (again after a setting of the automatic checkpoint
    // replaced it); from now on posted copies may run.
    void install(Connection& db);
    // Whether the hook was put on a connection since the last stop (a setting of the automatic
    // checkpoint may have replaced it since).
    bool installed() const;
    // Before the store's connection closes: waits for a running copy, closes its connection and
    // lets none posted meanwhile run. Call without the store's lock.
    void stop();
private:
    std::shared_ptr<CommitLogCheckpointsState> _state;
};

}  // namespace shelvora::sqlite
