#pragma once

#include <chrono>
#include <functional>
#include <utility>

#include "core/database/sqlite/background_checkpoint.h"
#include "core/database/sqlite/commit_log_checkpoints.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::sqlite {

// A long rewrite in many short transactions, none of which waits for the disk (commitUnflushed).
// Once a commit has filled the log to the size of a checkpoint, the log is copied into the
// database file on a connection and a thread of its own (BackgroundCheckpoint), without the
// store's lock, while the transactions go on; each copy takes what was committed before it
// began. Only once the log holds `logCheckpoints` times that size does the next transaction wait
// for the copies to take all of it, so that its commit starts the log anew and the log stays
// short. A power loss midway loses at most the last transactions, never corrupts the store;
// finish() makes them all durable.
//
// The commit that starts the log anew flushes the log's new header before it goes on (the engine
// does so at every level of `synchronous` but OFF); on a busy disk that flush alone kept others
// waiting for a hundred milliseconds and more while a commit of the store's made it. So once a
// copy has taken all of the log, the next transaction first starts it anew on the copy's
// connection (without the store's lock), and its commit only adds to it. A longer log starts anew less often, and its
// whole copies keep the rewrite waiting less often.
//
// That start anew aside has a price of its own: a commit of another connection, it makes the
// store's connection let go of every page it keeps, and on a branch of a million copies the next
// transaction read about 750 of them again with the store held (70 to 100 ms). With
// startLogInStoreWhileQuick() the store's own connection starts the log anew instead, in a commit
// of its own that changes nothing, as long as the last start anew (on either connection) flushed
// the new header within kQuickLogStart: on a quiet disk that flush takes a few milliseconds. A
// slower one sends the next start anew aside again, where a quick one brings it back.
//
// With Commits::flushed each commit still waits for the log's flush, as the store's usual commits
// do, so that every transaction is durable at once: only the copies move aside. For work whose
// transactions must each stand on their own (an import's chunks, whose results the user sees).
//
// While a run lives, the store posts no copy of the log of its own (CommitLogCheckpoints): the
// run's copies are the only ones aside.
class UnflushedRun {
public:
    static constexpr int kUsualLogCheckpoints = 3;
    // The longest start anew that lets the next one be made by the store's own connection.
    static constexpr std::chrono::milliseconds kQuickLogStart{20};
    enum class Commits { unflushed, flushed };
    explicit UnflushedRun(SqliteDatabase& database, int logCheckpoints = kUsualLogCheckpoints,
                          Commits commits = Commits::unflushed);
    UnflushedRun(const UnflushedRun&) = delete;
    UnflushedRun& operator=(const UnflushedRun&) = delete;

    // One transaction of the rewrite, after the copies it waits for (without the store's lock);
    // answers how long its commit held the store.
    std::chrono::steady_clock::duration transaction(const std::function<void(Connection&)>& work);
    // The same, whose commit waits for the disk or not as `commits` says, whatever the run's own
    // setting: a run of flushed transactions can leave the flush of its smaller steps to the
    // flushed commit that follows them (the log's flush takes every commit before it along).
    std::chrono::steady_clock::duration transaction(const std::function<void(Connection&)>& work, Commits commits);
    // Copies the whole log into the database file and flushes both: every transaction so far is
    // durable, and the next commit starts the log anew.
    void finish();
    // The transactions from now on wait for the disk at their commits (Commits::flushed).
    void commitFlushed() { _commits = Commits::flushed; }
    // From now on the log starts anew on the store's own connection while starting it is quick
    // (above): for a rewrite whose transactions read many pages again after a start anew aside.
    void startLogInStoreWhileQuick() { _inStoreWhileQuick = true; }
    // The starts anew made by the store's own connection.
    int logStartsInStore() const { return _logStartsInStore; }
    // Waits for a copy that still runs, without starting another: the log is left as the copies
    // so far made it, for the store's next checkpoint.
    void settle();
    // The copies aside that ended and the longest of them.
    int copies() const { return _checkpoint.copies(); }
    std::chrono::steady_clock::duration longestCopy() const { return _checkpoint.longestCopy(); }
    // Whether the next transaction waits for a whole copy and its commit starts the log anew (a
    // rewrite makes that transaction small: its hold is mostly the header's flush).
    bool startsLogAnew() const { return _logLong; }
    // Makes now the waits for the copies and the start of the log anew that the next transaction
    // would make first (both without the store's lock), so that the caller can size that
    // transaction knowing whether the log was started anew.
    void prepareNextTransaction();
    // Whether the log was started anew on the copy's connection since the last time this was
    // asked. That commit is another connection's, so the store's connection lets go of all the
    // pages it keeps at its next transaction and reads again each one it needs, with the store
    // held: on a branch of a million copies, about 750 pages for the next import hold.
    bool takeLogStartedAside() { return std::exchange(_logStartedAside, false); }

private:
    // Starts the log anew after a copy of all of it, on the store's connection or aside (above).
    void startLogAnew();

    SqliteDatabase& _database;
    CommitLogCheckpoints::OwnCopies _ownCopies;
    BackgroundCheckpoint _checkpoint;
    int _logCheckpoints;
    Commits _commits;
    bool _copying = false;
    bool _committedSince = false;  // since the running copy began
    bool _logLong = false;
    bool _logStartedAside = false;
    bool _inStoreWhileQuick = false;
    // How long the last start anew took, on either connection; none made yet counts as quick.
    std::chrono::steady_clock::duration _lastLogStart{};
    int _logStartsInStore = 0;
};

}  // namespace shelvora::sqlite
