#include "core/database/sqlite/migrations/staff_role_permission_rewrite.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Roles that can open the collections get the periodical register as well.
class PeriodicalRegisterPermissionMigration final : public SqliteMigration {
public:
    PeriodicalRegisterPermissionMigration()
        : SqliteMigration("2026_09_30_170000_periodical_register_permission",
                          "Grant Periodical Register access to existing collection roles") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        rewriteStaffRolePermissionsSorted(executor, [](StaffRolePermissions& role) {
            if (!holdsPermission(role.keys, "menu.collections.view") ||
                !holdsPermission(role.keys, "collections.view") ||
                holdsPermission(role.keys, "periodical_register.view")) {
                return false;
            }
            role.keys.push_back("periodical_register.view");
            return true;
        });
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(PeriodicalRegisterPermissionMigration)

}  // namespace shelvora::migrations
