#include "core/database/sqlite/modules/dashboard/dashboard_tally_start.h"

#include "core/database/sqlite/log_restart.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/unflushed_transaction.h"

namespace shelvora::dashboard {
namespace {

// What the begin reads besides the tallies' sources: the stored schema (its triggers are looked
// up, dropped and made there, and each one made is read back by a pass over it) and the tally
// rows it empties.
void readWhatTheBeginReads(sqlite::Connection& aside) {
    aside.queryValue("SELECT SUM(LENGTH(sql)) FROM sqlite_master");
    for (const auto& table : dashboardTallyTables()) {
        if (aside.tableExists(table)) aside.queryValue("SELECT COUNT(*) FROM " + sqlite::quoteIdentifier(table));
    }
}

}  // namespace

bool startDashboardTallies(SqliteDatabase& database, const std::function<void(sqlite::Connection&)>& more) {
    // First, so that the file's header and the schema the begin reads (a commit of another
    // connection or a checkpoint that emptied the log drops the store connection's cache) come
    // from the system's cache, not the disk, with the store held.
    sqlite::startLogAnewAside(database, readWhatTheBeginReads);
    bool begun = false;
    sqlite::executeUnflushedTransaction(database, [&](sqlite::Connection& db) {
        begun = beginDashboardTallies(db);
        if (more) more(db);
    });
    return begun;
}

}  // namespace shelvora::dashboard
