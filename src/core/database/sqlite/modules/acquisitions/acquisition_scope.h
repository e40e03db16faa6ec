#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/modules/acquisitions/acquisition_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::acquisitions {

// The organization and library a call works in, as the caller sent them (untrimmed), with the
// store's current actor and the time taken once for the call.
struct AcqScope {
    std::string tenantId;
    std::string libraryId;
    std::string actorId;
    std::string now;
};

// The scope check of every acquisition call, in order: a signed-in actor, a caller's "actor_id"
// (when not null) equal to it, "acquisitions.view", tenant and library ids of at most 200
// characters, the actor's library access (its refusal passes unchanged), and a library of that
// organization.
AcqScope acqScope(SqliteDatabase& database, sqlite::Connection& db, const Json& map);

// Passes when the signed-in actor holds the key (full access holds every key); else "forbidden".
// The permission list a caller sends is never trusted.
void acqPermit(const SqliteDatabase& database, std::string_view key);

// The table of a resource; "invalid_payload" for one without a table (also "settings").
std::string acqTable(const std::string& resource);
// The document kind of "requests", "orders" and "bills"; none for other resources.
std::optional<std::string> acqKind(const std::string& resource);
bool acqIsDocument(const std::string& resource);
// The entity type written into events: the singular of a record resource, else the resource.
std::string acqEntityType(const std::string& resource);

// The library's settings: the stored row with "allow_self_approval" as a boolean, or the defaults
// (self-approval off, policy "hard", version 0).
Json acqSettings(sqlite::Connection& db, const AcqScope& scope);
// Checks the version, then stores the policy ("hard" or "advisory") and the self-approval flag
// with the version raised by one; {"item": settings}.
Json acqSaveSettings(sqlite::Connection& db, const AcqScope& scope, const Json& payload);

}  // namespace shelvora::acquisitions
