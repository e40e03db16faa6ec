#pragma once

#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::migrations {

// Gives every organization's unprotected staff role named exactly "Librarian" the listed
// permission keys: keys it already holds keep their place, missing ones are appended in list
// order. A permission text that is not a readable JSON list counts as no keys. Does nothing when
// there is no staff_roles table; running it twice changes nothing further.
void grantLibrarianPermissionKeys(sqlite::Connection& db, const std::vector<std::string_view>& keys);

}  // namespace shelvora::migrations
