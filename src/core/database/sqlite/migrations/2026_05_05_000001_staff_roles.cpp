#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

constexpr std::string_view kCreateStaffRoles = R"(CREATE TABLE IF NOT EXISTS staff_roles (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    name TEXT NOT NULL,
    description TEXT,
    permissions TEXT,
    is_protected INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    created_at TEXT,
    updated_at TEXT
))";

// Organization-wide staff roles; a role name is unique within its organization.
class StaffRolesMigration final : public SqliteMigration {
public:
    StaffRolesMigration() : SqliteMigration("2026_05_05_000001_staff_roles", "Add tenant-wide staff roles") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        executor.execute(kCreateStaffRoles);
        executor.execute(
            "CREATE UNIQUE INDEX IF NOT EXISTS idx_staff_roles_tenant_name ON staff_roles(tenant_id, name)");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(StaffRolesMigration)

}  // namespace shelvora::migrations
