#include "core/database/sqlite/unflushed_transaction.h"

#include <exception>
#include <string>

#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::sqlite {

void executeUnflushedTransaction(SqliteDatabase& database, const std::function<void(Connection&)>& work) {
    // Held across the commit and the setting put back.
    database.withConnection([&](Connection& db) {
        const auto setting = db.queryValue("PRAGMA synchronous");
        const std::string usual = setting ? std::to_string(setting->toJson().get<long long>()) : "FULL";
        // NORMAL: in write-ahead mode, a commit writes the log without syncing it; checkpoints
        // still sync the log before copying it and the database after.
        db.execute("PRAGMA synchronous = NORMAL");
        struct Usual {
            Connection& db;
            const std::string& setting;
            ~Usual() {
                try {
                    db.execute("PRAGMA synchronous = " + setting);
                } catch (const std::exception&) {
                    // Only a closed or broken connection refuses a setting.
                }
            }
        } restore{db, usual};
        database.executeTransaction(work);
    });
}

void flushStore(SqliteDatabase& database) {
    database.withConnection([](Connection& db) { db.execute("PRAGMA wal_checkpoint(PASSIVE)"); });
}

}  // namespace shelvora::sqlite
