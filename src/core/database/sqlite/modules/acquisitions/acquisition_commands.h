#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/acquisitions/acquisition_values.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::acquisitions {

// The permission key of a command: chosen by the action for approving, rejecting, ordering,
// receiving and handing off, else "acquisitions.<resource>.manage".
std::string acqCommandPermission(const std::string& resource, const std::string& action);

// The action name an event records for a command.
std::string acqEventAction(const std::string& resource, const std::string& action);

// The lower-case hexadecimal SHA-256 of the command's fingerprint: resource, action, id and the
// payload without "permissions" (its currency code trimmed and upper-cased).
std::string acqCommandHash(const std::string& resource, const std::string& action,
                           const std::optional<std::string>& id, const Json& payload);

// Runs one command: scope and permission, then in one transaction the replay (or
// "idempotency_conflict") of a known key, the change, the event and the stored answer; the change
// counter is raised after the commit, also for a replay.
Json acqMutate(SqliteDatabase& database, const std::string& resource, const std::string& action,
               const std::optional<std::string>& id, const Json& payload);

}  // namespace shelvora::acquisitions
