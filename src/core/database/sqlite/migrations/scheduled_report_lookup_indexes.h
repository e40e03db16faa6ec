#pragma once

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::migrations {

// The indexes of the scheduled report store's own lookups: a retry's idempotency key among a
// run's events, and whether a generated file is still named by a delivery. Idempotent; the store
// also runs it on each newly opened database.
void ensureScheduledReportLookupIndexes(sqlite::Connection& db);

}  // namespace shelvora::migrations
