#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class Clock;
class SqliteDatabase;
}  // namespace shelvora

// Who may do what in the ledger, and in which organization: every ledger operation opens a
// LedgerScope first.
namespace shelvora::accounts {

// One ledger operation's fixed context: the store, its connection (the operation's transaction),
// the organization, the session's staff member and one reading of the clock.
struct LedgerScope {
    SqliteDatabase& database;
    sqlite::Connection& db;
    std::string tenant;
    std::string actor;
    std::string now;
    long long nowMs = 0;
};

// The organization of a call: the session's; a call naming another organization is refused with
// "The current staff role cannot perform this action.". Without a session organization, the
// named one, else the store's own local organization.
std::string organizationOf(const SqliteDatabase& database, sqlite::Connection& db, std::string_view requested);

// The session's staff member; refuses "A responsible staff user is required." when nobody is
// signed in. Ledger rows never take the responsible staff member from a request.
std::string sessionActor(const SqliteDatabase& database);

// Opens the scope of one operation (organization, actor, clock reading). A read may run without a
// signed-in staff member (its actor is then empty); a write may not.
LedgerScope openScope(SqliteDatabase& database, sqlite::Connection& db, const Clock& clock, std::string_view tenant,
                      bool actorRequired = true);

// A restricted staff member must name a library they may use: a blank one is refused with
// "Select an accessible library for this account operation.", another with "The current staff
// account cannot access this library.". Full access passes at once.
void requireAccountLibrary(const SqliteDatabase& database, const std::optional<std::string>& libraryId);

// A member named by a ledger record must be a member of the session's organization linked to a
// library the actor may use (any member of the organization with full access), else "Member not
// found.": no record copies the details of a member the actor may not see. A blank id names nobody.
void requireAccountMember(const LedgerScope& scope, const std::optional<std::string>& memberId);

// The table of a record kind: "invoice", "donation" or "expense"; anything else is refused as an
// invalid argument named recordType.
std::string_view recordTable(std::string_view recordType);

}  // namespace shelvora::accounts
