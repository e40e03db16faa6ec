#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/sqlite_connection.h"

// How many live (not deleted) visits each library holds, per visitor type and purpose, kept by
// triggers on visitor_visits in the transaction of every write, whoever writes. The register's
// page total reads it instead of counting two million visits at every load.
namespace shelvora::visitors {

// Creates the tally and its triggers and counts the existing visits once. Nothing when they are
// there already or there is no visitor_visits table.
void ensureVisitorVisitTally(sqlite::Connection& db);

// Whether the tally and every trigger that keeps it exist.
bool visitorVisitTallyReady(sqlite::Connection& db);

// The same for each member's live visits in each library (visitor_member_visit_tally): a register
// search's total sums the found members' counts instead of counting their visits one by one.
void ensureVisitorMemberVisitTally(sqlite::Connection& db);
bool visitorMemberVisitTallyReady(sqlite::Connection& db);

// The live visits of the library, of one visitor type and purpose when given; nothing when the
// tally is not ready (the caller counts the rows).
std::optional<long long> talliedVisitorVisits(sqlite::Connection& db, const std::string& tenantId,
                                              const std::string& libraryId,
                                              const std::optional<std::string>& visitorType,
                                              const std::optional<std::string>& purpose);

}  // namespace shelvora::visitors
