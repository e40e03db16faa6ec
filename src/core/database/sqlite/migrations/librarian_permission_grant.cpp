#include "core/database/sqlite/migrations/librarian_permission_grant.h"

#include <cstdint>
#include <string>

#include "core/database/sqlite/migrations/migration_steps.h"

namespace shelvora::migrations {

void grantLibrarianPermissionKeys(sqlite::Connection& db, const std::vector<std::string_view>& keys) {
    if (!db.tableExists("staff_roles")) return;
    const auto roles =
        db.query("SELECT rowid AS row_key, permissions FROM staff_roles WHERE name = ? AND is_protected = 0",
                 {"Librarian"});
    for (const auto& role : roles) {
        const auto& stored = role["permissions"];
        std::vector<std::string> granted =
            decodePermissionKeys(stored.is_string() ? stored.get<std::string>() : std::string("[]"));
        for (auto key : keys) granted.emplace_back(key);
        db.execute("UPDATE staff_roles SET permissions = ? WHERE rowid = ?",
                   {encodePermissionKeys(granted), role["row_key"].get<std::int64_t>()});
    }
}

}  // namespace shelvora::migrations
