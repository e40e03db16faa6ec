#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::migrations {

// One staff role as a permission rewrite sees it: its protected flag and its decoded keys (a
// permission text that is not a readable JSON list counts as no keys).
struct StaffRolePermissions {
    bool isProtected = false;
    std::vector<std::string> keys;
};

// Hands every staff role of every organization to `edit`, which may change its keys and answers
// whether the role is to be written. A written role stores its keys without repeats, sorted
// ascending, as a compact JSON array. Does nothing when there is no staff_roles table.
void rewriteStaffRolePermissionsSorted(sqlite::Connection& db,
                                       const std::function<bool(StaffRolePermissions&)>& edit);

bool holdsPermission(const std::vector<std::string>& keys, const std::string& key);

}  // namespace shelvora::migrations
