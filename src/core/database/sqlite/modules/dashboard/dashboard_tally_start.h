#pragma once

#include <functional>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::dashboard {

// Begins the counts of the tallies that are missing (beginDashboardTallies), then runs `more` in
// the same transaction, with the store held only for their statements: the log is started anew
// beforehand on a connection of its own (sqlite::startLogAnewAside), which first reads the pages
// the begin reads, and the commit does not wait for the disk. For a store whose tallies are not
// all in place (dashboardTalliesInPlace): the connection it opens costs every call. On a busy disk the first commit
// after the log was emptied otherwise held the store for its two flushes of the log, hundreds of
// milliseconds. A begin lost to a power cut is only begun again by the next summary; the walk's
// commits, and the first commit that waits for the disk, keep it. Answers whether any group began.
bool startDashboardTallies(SqliteDatabase& database, const std::function<void(sqlite::Connection&)>& more = {});

}  // namespace shelvora::dashboard
