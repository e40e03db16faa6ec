#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

// How many circulation events each library holds of each kind, kept by triggers on the events, so
// the history's total for a library (or a kind) is a few rows' sum instead of a walk over millions
// of events on every page.
namespace shelvora::collection {

// Creates the table, fills it once from the events and adds its triggers. The events table must
// exist.
void ensureCirculationEventCounts(sqlite::Connection& db);

// Within one transaction, takes the counts' insert trigger away while a bulk write adds many
// events, and adds the new events to the counts at finish() in one grouped statement: one upsert
// per library and kind instead of one per event. The trigger comes back as it was stored. Does
// nothing outside a transaction or without the trigger; a rollback brings the trigger back with
// everything else. The write must neither change nor delete the events it adds (their counts
// would be taken away before they were added); earlier events keep their own triggers.
class CirculationEventCountsDeferral {
public:
    explicit CirculationEventCountsDeferral(sqlite::Connection& db);
    // Finishes when finish() did not and the transaction is still open.
    ~CirculationEventCountsDeferral();
    CirculationEventCountsDeferral(const CirculationEventCountsDeferral&) = delete;
    CirculationEventCountsDeferral& operator=(const CirculationEventCountsDeferral&) = delete;

    // Counts the events added since the construction and puts the trigger back; errors reach the caller.
    void finish();

private:
    sqlite::Connection& _db;
    // The stored text of the trigger taken away; empty when none was.
    std::string _trigger;
    // Every event added meanwhile has a larger rowid.
    std::int64_t _lastRowid = 0;
};

// The number of the organization's events in the library (all of them when none is given) and of
// the kind (every kind when none is given), within the actor's libraries.
long long countCirculationEventsByKind(const SqliteDatabase& database, sqlite::Connection& db,
                                       const std::string& tenantId, const std::optional<std::string>& libraryId,
                                       const std::optional<std::string>& eventType);

}  // namespace shelvora::collection
