#include "core/database/sqlite/unflushed_transaction.h"

#include <exception>
#include <string>

#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/commit_log_checkpoints.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::sqlite {

namespace {

long long setting(Connection& db, const char* pragma, long long fallback) {
    const auto value = db.queryValue(std::string("PRAGMA ") + pragma);
    return value ? value->toJson().get<long long>() : fallback;
}

// Stands in for the automatic checkpoint during the transaction (which is this same hook of the
// engine): notes how many pages the log holds after the commit, and copies none.
int noteLogPages(void* pages, sqlite3*, const char*, int count) {
    *static_cast<int*>(pages) = count;
    return SQLITE_OK;
}

// The work's transaction with the usual settings of the connection put back before the store's
// lock is let go; with noteLog the commit copies nothing of the log, and the answer says how many
// times the log holds the usual size of a checkpoint; with flushed the commit still flushes the log.
int runUnflushed(SqliteDatabase& database, const std::function<void(Connection&)>& work, bool noteLog,
                 bool flushed = false) {
    int full = 0;
    // Held across the commit and the settings put back.
    database.withConnection([&](Connection& db) {
        const long long synchronous = setting(db, "synchronous", 2);
        long long checkpointPages = setting(db, "wal_autocheckpoint", 1000);
        // The engine reads no size while the store's own hook moves its checkpoints aside.
        CommitLogCheckpoints* aside = nullptr;
        if (checkpointPages == 0 && CommitLogCheckpoints::of(database).installed()) {
            aside = &CommitLogCheckpoints::of(database);
            checkpointPages = CommitLogCheckpoints::kCheckpointPages;
        }
        int logPages = 0;  // outlives the hook below, which the settings put back remove
        struct Usual {
            Connection& db;
            long long synchronous;
            long long checkpointPages;
            bool hooked;
            CommitLogCheckpoints* aside;
            ~Usual() {
                try {
                    // Puts the hook that was there back too.
                    if (hooked && aside) aside->install(db);
                    else if (hooked) db.execute("PRAGMA wal_autocheckpoint = " + std::to_string(checkpointPages));
                    db.execute("PRAGMA synchronous = " + std::to_string(synchronous));
                } catch (const std::exception&) {
                    // Only a closed or broken connection refuses a setting.
                }
            }
        } restore{db, synchronous, checkpointPages, noteLog, aside};
        // NORMAL: in write-ahead mode, a commit writes the log without syncing it; checkpoints
        // still sync the log before copying it and the database after.
        if (!flushed) db.execute("PRAGMA synchronous = NORMAL");
        if (noteLog) sqlite3_wal_hook(db.handle(), noteLogPages, &logPages);
        database.executeTransaction(work);
        if (noteLog && checkpointPages > 0) full = static_cast<int>(logPages / checkpointPages);
    });
    return full;
}

}  // namespace

void executeUnflushedTransaction(SqliteDatabase& database, const std::function<void(Connection&)>& work) {
    // The log's checkpoints come at the usual size, in the commit: a larger log left behind
    // would be copied by the next commit of other work, under the store's lock.
    runUnflushed(database, work, false);
}

int commitUnflushed(SqliteDatabase& database, const std::function<void(Connection&)>& work) {
    return runUnflushed(database, work, true);
}

int commitWithoutCheckpoint(SqliteDatabase& database, const std::function<void(Connection&)>& work) {
    return runUnflushed(database, work, true, true);
}

void flushStore(SqliteDatabase& database) {
    database.withConnection([](Connection& db) { db.execute("PRAGMA wal_checkpoint(PASSIVE)"); });
}

}  // namespace shelvora::sqlite
