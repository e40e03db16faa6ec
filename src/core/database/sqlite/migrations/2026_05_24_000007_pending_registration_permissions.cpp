#include <array>
#include <string_view>
#include <utility>

#include "core/database/sqlite/migrations/staff_role_permission_rewrite.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Old pending-member key -> pending-registration key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kRenamedKeys = {{
    {"menu.pending_members.view", "menu.pending_registrations.view"},
    {"pending_members.view", "pending_registrations.view"},
    {"pending_members.approve", "pending_registrations.approve"},
    {"pending_members.reject", "pending_registrations.reject"},
    {"pending_members.settings", "pending_registrations.settings"},
}};

// Moves every staff role from the pending-member keys to the pending-registration keys. Every
// role is written back sorted, also one that held none of the old keys.
class PendingRegistrationPermissionMigration final : public SqliteMigration {
public:
    PendingRegistrationPermissionMigration()
        : SqliteMigration("2026_05_24_000007_pending_registration_permissions",
                          "Rename pending member permission keys") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        rewriteStaffRolePermissionsSorted(executor, [](StaffRolePermissions& role) {
            for (auto& key : role.keys) {
                for (const auto& [oldKey, newKey] : kRenamedKeys) {
                    if (key == oldKey) {
                        key = newKey;
                        break;
                    }
                }
            }
            return true;
        });
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(PendingRegistrationPermissionMigration)

}  // namespace shelvora::migrations
