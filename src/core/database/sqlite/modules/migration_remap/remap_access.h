#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/migration_remap/remap_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::remap {

// Who is signed in to the store, as the access check reads it.
struct RemapSession {
    std::optional<std::string> actorId;
    bool fullAccess = false;
};

// Refuses with "remap_forbidden" unless a signed-in staff member with full access acts as the
// payload's actor, the library belongs to the organization and the actor's user row is an
// administrator or owner. Malformed scope texts are "remap_invalid_request".
void checkAccess(sqlite::Connection& db, const Json& payload, const RemapSession& session);

// The condition that a `legacy_migration_runs` row (aliased `alias`) is a proven completed
// migration: completed, its transfer (if any) completed in the same organization, and at least
// one mapping with a target.
std::string proofGuard(sqlite::Connection& db, const std::string& alias);

// The payload's run of this organization, library and actor whose legacy run is still proven:
// "remap_not_found" or "remap_unproven_migration" otherwise.
Json findRun(sqlite::Connection& db, const Json& payload);

// {"run": the run row with "summary" (proposal counts by status)}.
Json statusResult(sqlite::Connection& db, const Json& run);

// A text column of a row (empty when missing or null).
std::string column(const Json& row, const char* name);

}  // namespace shelvora::remap
