#pragma once

#include <vector>

#include "core/database/sqlite/modules/accounts/account_values.h"

namespace shelvora::accounts {

// Adds "responsible_staff" to each row: the display name of the user its responsible_by, else
// updated_by, else created_by names (by integer id or uuid), the identifier itself when no user
// matches, null when the row names nobody. One users query per 250 distinct identifiers.
void withResponsibleStaff(sqlite::Connection& db, std::vector<Json>& rows);

}  // namespace shelvora::accounts
