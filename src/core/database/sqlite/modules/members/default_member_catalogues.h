#pragma once

#include <functional>
#include <string>

#include "core/database/sqlite/sqlite_connection.h"

// The built-in member types and membership plans an organization starts with, so that members can
// be added and imported before anyone opened the setup pages.
namespace shelvora::DefaultMemberCatalogues {

// Gives the organization, inside the caller's transaction, every built-in member type and plan it
// was never given: write-if-absent through the template marks, so a second call (another thread or
// process) makes nothing and a deleted record stays deleted. A template whose key, name or code a
// record already holds is only marked as given. Plans are offered in every library of the
// organization and wait while it has none. `passwordHash` makes the stored hash of a fresh random
// starting password, one for the member types of one call; when it fails, the member types wait
// for the next call.
void seed(sqlite::Connection& db, const std::string& organization, const std::string& now,
          const std::function<std::string()>& passwordHash);

// The same for every organization of the store (a store written before seeding existed).
void seedEveryOrganization(sqlite::Connection& db, const std::string& now,
                           const std::function<std::string()>& passwordHash);

}  // namespace shelvora::DefaultMemberCatalogues
