#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}  // namespace shelvora

// Who is asking and in which organization: every card store operation opens a CardScope first,
// from the session (SqliteDatabase's actor context), never from the request.
namespace shelvora::library_cards {

inline constexpr const char* kViewPermission = "library_cards.view";
inline constexpr const char* kCreatePermission = "library_cards.create";
inline constexpr const char* kUpdatePermission = "library_cards.update";
inline constexpr const char* kSettingsPermission = "library_cards.settings";
inline constexpr const char* kGeneratePermission = "library_cards.generate";

struct CardScope {
    SqliteDatabase& database;
    sqlite::Connection& db;
    // The session's organization (see cardOrganization).
    std::string tenant;
    // The session's staff member, trimmed; empty when nobody is signed in.
    std::string actor;
    // The keys the actor's own records are stored under (ownerKeys of the actor).
    std::vector<std::string> ownerKeys;
    // Only full access manages every staff member's lists.
    bool manageAll = false;
    // One reading of the store's clock, UTC ISO-8601.
    std::string now;

    bool ownsKey(std::string_view key) const;
};

// The organization of a call: the session's, refusing ("The current staff role cannot perform
// this action.") a call that names another one; without a session organization, the read
// organization resolved from the named one over the tables.
std::string cardOrganization(const SqliteDatabase& database, sqlite::Connection& db, std::string_view requested,
                             const std::vector<std::string_view>& tables);

// Opens the scope of one operation.
CardScope openCardScope(SqliteDatabase& database, sqlite::Connection& db, std::string_view requestedTenant,
                        const std::vector<std::string_view>& tables);

// The keys a user's lists and profiles may be stored under: the trimmed key and its lower-case
// form, then the id, uuid and e-mail of the users row it names (id as text, or uuid or e-mail in
// any letter case), each also in lower case; blanks and repeats left out. Empty for a blank key.
std::vector<std::string> ownerKeys(sqlite::Connection& db, std::string_view userKey);

// Which of the members the actor may reach through the libraries granted to them: the ids
// trimmed, blanks and repeats dropped; all of them with full access (no query); none when the
// actor has no library; otherwise those with a member_libraries row in one of the actor's
// libraries (one query, both sets bound as JSON arrays).
std::set<std::string> accessibleMemberIds(const SqliteDatabase& database, sqlite::Connection& db,
                                          const std::vector<std::string>& memberIds);

// Refuses "One or more selected members are outside your permitted libraries." when a restricted
// actor may not reach every one of the members.
void requireMemberAccess(const SqliteDatabase& database, sqlite::Connection& db,
                         const std::vector<std::string>& memberIds);

}  // namespace shelvora::library_cards
