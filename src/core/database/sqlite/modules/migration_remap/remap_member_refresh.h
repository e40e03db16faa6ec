#pragma once

#include "core/database/sqlite/modules/migration_remap/remap_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::remap {

// After a member's columns were corrected: its phone identity, search text and full-text row as
// the member store keeps them, and its login row. A changed e-mail or phone another login holds is
// "remap_duplicate_identity".
void refreshMember(sqlite::Connection& db, const Json& before, const Json& after, const Json& changes);

}  // namespace shelvora::remap
