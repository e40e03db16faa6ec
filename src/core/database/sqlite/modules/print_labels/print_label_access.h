#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

// Who may do what in the label store, and where: every operation checks the session's
// permission key and works inside the session's organization. Refusals throw StateError
// "The current staff role cannot perform this action.".
namespace shelvora::print_labels {

inline constexpr std::string_view kViewPermission = "print_labels.view";
inline constexpr std::string_view kGeneratePermission = "print_labels.generate";
inline constexpr std::string_view kCreatePermission = "print_labels.create";
inline constexpr std::string_view kUpdatePermission = "print_labels.update";
inline constexpr std::string_view kSettingsPermission = "print_labels.settings";

void requirePermission(const SqliteDatabase& database, std::string_view key);

// The session's organization (else the store's local one). A caller that names another
// organization is refused; a blank one passes.
std::string organization(const SqliteDatabase& database, sqlite::Connection& db,
                         const std::optional<std::string>& requested = std::nullopt);

// The keys the signed-in staff member is known by: the session's actor id and, when a users row
// is the actor's, its id, uuid and e-mail. Empty without an actor.
std::vector<std::string> sessionUserKeys(const SqliteDatabase& database, sqlite::Connection& db);

// Refuses a trimmed user key that is not one of the session's own (e-mail in any letter case).
void requireOwnUserKey(const SqliteDatabase& database, sqlite::Connection& db, const std::string& userKey);

}  // namespace shelvora::print_labels
