#pragma once

#include "core/database/sqlite/sqlite_connection.h"

// The indexes that serve the desk's summary, its notification pass and its returns at library
// scale, each holding only the rows it counts, and the one-time repair of the return events.
namespace shelvora::collection {

// Partial indexes on open loans (also by due and opening time for the reminder pass), reference
// loans, open reservations, ready pickups and lost or damaged copies; recent activity in its
// order; holdings by material type. Safe to repeat.
void ensureCirculationDeskIndexes(sqlite::Connection& db);
// The loans held by their status (lost, damaged, blocked, attention, missing) by opening time.
void ensureCirculationHeldLoanIndex(sqlite::Connection& db);
// The open loans by library and due time with their status: the summary's loan counts read it alone.
void ensureCirculationOpenLoanStatusIndex(sqlite::Connection& db);

// Once per database (marked in app_settings): the return events that the return resolution wrote
// as "return_<condition>_<action>" take the one vocabulary every return path writes ("return",
// "return_damaged_resolved", "return_lost_resolved"), and the "return" the history back-fill added
// beside such an event is removed.
void unifyCirculationReturnEvents(sqlite::Connection& db);

// Whether the history back-fill of older rows has run on this database, and marking it run: it
// runs once, so a later return is never given a second event.
bool circulationEventBackfillDone(sqlite::Connection& db);
void markCirculationEventBackfillDone(sqlite::Connection& db);

}  // namespace shelvora::collection
