#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    // With `noted`, the write tells each event it adds (added()) and finish() adds those counts
    // without reading the new events back: at a large library's publication that read is one more
    // walk over millions of events that no longer fit the page cache.
    explicit CirculationEventCountsDeferral(sqlite::Connection& db, bool noted = false);
    // Finishes when finish() did not and the transaction is still open.
    ~CirculationEventCountsDeferral();
    CirculationEventCountsDeferral(const CirculationEventCountsDeferral&) = delete;
    CirculationEventCountsDeferral& operator=(const CirculationEventCountsDeferral&) = delete;

    // Counts the events added since the construction and puts the trigger back; errors reach the caller.
    void finish();
    // One event a noting write added, with its stored keys. A key that is not text (the table would
    // keep it in another form) makes finish() count the new events from the table after all.
    void added(const sqlite::Value& tenantId, const sqlite::Value& libraryId, const sqlite::Value& eventType);

private:
    struct Tally {
        std::string tenantId;
        std::string libraryId;
        std::string eventType;
        long long total = 0;
    };

    sqlite::Connection& _db;
    // The counts told by a noting write, one per library and kind (a publication has a handful).
    bool _noted = false;
    std::vector<Tally> _tallies;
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
