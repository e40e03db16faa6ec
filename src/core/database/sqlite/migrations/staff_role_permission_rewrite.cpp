#include "core/database/sqlite/migrations/staff_role_permission_rewrite.h"

#include <algorithm>
#include <cstdint>

#include "core/database/sqlite/migrations/migration_steps.h"

namespace shelvora::migrations {

void rewriteStaffRolePermissionsSorted(sqlite::Connection& db,
                                       const std::function<bool(StaffRolePermissions&)>& edit) {
    if (!db.tableExists("staff_roles")) return;
    const auto roles = db.query(
        "SELECT rowid AS row_key, permissions, CASE WHEN is_protected = 1 THEN 1 ELSE 0 END AS protected "
        "FROM staff_roles ORDER BY rowid");
    for (const auto& role : roles) {
        const auto& stored = role["permissions"];
        StaffRolePermissions permissions;
        permissions.isProtected = role["protected"].get<int>() == 1;
        if (stored.is_string()) permissions.keys = decodePermissionKeys(stored.get<std::string>());
        if (!edit(permissions)) continue;
        std::sort(permissions.keys.begin(), permissions.keys.end());
        db.execute("UPDATE staff_roles SET permissions = ? WHERE rowid = ?",
                   {encodePermissionKeys(permissions.keys), role["row_key"].get<std::int64_t>()});
    }
}

bool holdsPermission(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace shelvora::migrations
