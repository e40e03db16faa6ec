#include "core/database/sqlite/unflushed_transaction.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::sqlite {

void executeUnflushedTransaction(SqliteDatabase& database, const std::function<void(Connection&)>& work) {
    // Held across the commit and the settings put back.
    database.withConnection([&](Connection& db) {
        const auto setting = [&](const char* name, long long fallback) {
            const auto value = db.queryValue(std::string("PRAGMA ") + name);
            return value ? value->toJson().get<long long>() : fallback;
        };
        const long long synchronous = setting("synchronous", 2);
        const long long checkpointPages = setting("wal_autocheckpoint", 1000);
        struct Usual {
            Connection& db;
            long long synchronous;
            long long checkpointPages;
            ~Usual() {
                try {
                    db.execute("PRAGMA synchronous = " + std::to_string(synchronous));
                    db.execute("PRAGMA wal_autocheckpoint = " + std::to_string(checkpointPages));
                } catch (const std::exception&) {
                    // Only a closed or broken connection refuses a setting.
                }
            }
        } restore{db, synchronous, checkpointPages};
        // NORMAL: in write-ahead mode, a commit writes the log without syncing it; checkpoints
        // still sync the log before copying it and the database after. They come after
        // kUnflushedCheckpointPages pages of log instead of the usual number, so that fewer of
        // them (each two flushes) copy more pages, a page written again meanwhile only once.
        db.execute("PRAGMA synchronous = NORMAL");
        // A connection that checkpoints only when told to keeps doing so.
        const long long later =
            checkpointPages > 0 ? std::max(checkpointPages, kUnflushedCheckpointPages) : checkpointPages;
        db.execute("PRAGMA wal_autocheckpoint = " + std::to_string(later));
        database.executeTransaction(work);
    });
}

void flushStore(SqliteDatabase& database) {
    database.withConnection([](Connection& db) { db.execute("PRAGMA wal_checkpoint(PASSIVE)"); });
}

}  // namespace shelvora::sqlite
