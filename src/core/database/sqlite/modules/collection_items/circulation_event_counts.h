#pragma once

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

// The number of the organization's events in the library (all of them when none is given) and of
// the kind (every kind when none is given), within the actor's libraries.
long long countCirculationEventsByKind(const SqliteDatabase& database, sqlite::Connection& db,
                                       const std::string& tenantId, const std::optional<std::string>& libraryId,
                                       const std::optional<std::string>& eventType);

}  // namespace shelvora::collection
