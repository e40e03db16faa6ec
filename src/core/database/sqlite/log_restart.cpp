#include "core/database/sqlite/log_restart.h"

#include <exception>
#include <string>

#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::sqlite {

bool commitNothingAside(Connection& aside) {
    try {
        const auto synchronous = aside.queryValue("PRAGMA synchronous");
        const long long usual = synchronous ? synchronous->toJson().get<long long>() : 2;
        // The commit need not reach the disk: it changes nothing.
        aside.execute("PRAGMA synchronous = NORMAL");
        // Another connection writing is never waited for: the store's commit then starts the log.
        sqlite3_busy_timeout(aside.handle(), 0);
        struct AsBefore {
            Connection& aside;
            long long synchronous;
            ~AsBefore() {
                sqlite3_busy_timeout(aside.handle(), Connection::kBusyTimeoutMilliseconds);
                try {
                    aside.execute("PRAGMA synchronous = " + std::to_string(synchronous));
                } catch (const std::exception&) {
                    // Only a broken connection refuses it; its next use fails.
                }
            }
        } asBefore{aside, usual};
        // IMMEDIATE: the log's write lock before anything is read, so that the version below is
        // the one rewritten.
        aside.execute("BEGIN IMMEDIATE");
        try {
            // The smallest write there is: the stored version rewritten unchanged.
            const auto version = aside.queryValue("PRAGMA user_version");
            aside.execute("PRAGMA user_version = " + std::to_string(version ? version->toJson().get<long long>() : 0));
            aside.execute("COMMIT");
        } catch (const std::exception&) {
            aside.execute("ROLLBACK");
            return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool startLogAnewAside(SqliteDatabase& database, const std::function<void(Connection&)>& warm) {
    const auto file = database.databasePath();
    if (!file) return false;
    bool made = false;
    try {
        auto aside = database.openPortableDatabase(*file, true);
        made = commitNothingAside(aside);
        if (made && warm) warm(aside);
    } catch (const std::exception&) {
        // No key or file at hand, or a failed read while warming: the store's transaction reads
        // (and starts the log) as it would have.
    }
    return made;
}

}  // namespace shelvora::sqlite
