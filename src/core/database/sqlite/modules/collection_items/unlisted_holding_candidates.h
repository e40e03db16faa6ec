#pragma once

#include <string>
#include <vector>

namespace shelvora::sqlite {
class Connection;
}

// The holdings whose copies no catalogue list can show: deleted holdings, and holdings whose row
// or record is missing. Deleted ones are read through a partial index; the other two arise only
// when a row is removed or re-keyed underneath its copies, so triggers note each holding that may
// have lost its row or record in holding_listing_breaks (a candidate list, checked on every read).
// Each read then costs in proportion to those few holdings, never to the copies of the library.
namespace shelvora::collection {

// Creates the candidate table with its triggers and the partial index of deleted holdings, and on
// creation notes every holding already broken. Does nothing while a source table is missing; may
// run any number of times.
void ensureUnlistedHoldingCandidates(sqlite::Connection& db);
// Drops the triggers while one of their source tables is missing (a table cannot be renamed while
// a trigger names a missing one); ensureUnlistedHoldingCandidates makes them again.
void dropUnlistedHoldingTriggersWithoutSources(sqlite::Connection& db);

// The holdings with live copies that are deleted or lack their row or record. Reads every holding
// of the copies when the candidate table does not exist yet.
std::vector<std::string> unlistedHoldingsWithLiveCopies(sqlite::Connection& db);

}  // namespace shelvora::collection
