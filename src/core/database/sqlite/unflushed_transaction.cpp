#include "core/database/sqlite/unflushed_transaction.h"

#include <exception>
#include <string>

#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::sqlite {

void executeUnflushedTransaction(SqliteDatabase& database, const std::function<void(Connection&)>& work) {
    // Held across the commit and the settings put back.
    database.withConnection([&](Connection& db) {
        const auto value = db.queryValue("PRAGMA synchronous");
        const long long synchronous = value ? value->toJson().get<long long>() : 2;
        struct Usual {
            Connection& db;
            long long synchronous;
            ~Usual() {
                try {
                    db.execute("PRAGMA synchronous = " + std::to_string(synchronous));
                } catch (const std::exception&) {
                    // Only a closed or broken connection refuses a setting.
                }
            }
        } restore{db, synchronous};
        // NORMAL: in write-ahead mode, a commit writes the log without syncing it; checkpoints
        // still sync the log before copying it and the database after. They come at the usual
        // size: a larger log left behind would be copied by the next commit of other work, under
        // the store's lock.
        db.execute("PRAGMA synchronous = NORMAL");
        database.executeTransaction(work);
    });
}

void flushStore(SqliteDatabase& database) {
    database.withConnection([](Connection& db) { db.execute("PRAGMA wal_checkpoint(PASSIVE)"); });
}

}  // namespace shelvora::sqlite
