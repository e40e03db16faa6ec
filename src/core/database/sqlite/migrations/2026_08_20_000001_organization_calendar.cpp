#include <string_view>

#include "core/database/sqlite/migrations/staff_role_permission_rewrite.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

constexpr std::string_view kCreateCalendarSettings =
    R"(CREATE TABLE IF NOT EXISTS organization_calendar_settings (
    tenant_id TEXT PRIMARY KEY,
    weekly_holidays_json TEXT NOT NULL DEFAULT '[0]',
    extend_due_date INTEGER NOT NULL DEFAULT 1,
    created_by TEXT,
    updated_by TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))";

constexpr std::string_view kCreateHolidays = R"(CREATE TABLE IF NOT EXISTS organization_holidays (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    holiday_date TEXT NOT NULL,
    reason TEXT,
    created_by TEXT,
    updated_by TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))";

// Weekly holidays, dated holidays and the due-date policy of each organization. Roles that may
// open the organization settings also get the calendar.
class OrganizationCalendarMigration final : public SqliteMigration {
public:
    OrganizationCalendarMigration()
        : SqliteMigration("2026_08_20_000001_organization_calendar",
                          "Add organization weekly holidays, custom holidays, and due-date policy") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        executor.execute(kCreateCalendarSettings);
        executor.execute(kCreateHolidays);
        executor.execute(
            "CREATE UNIQUE INDEX IF NOT EXISTS organization_holiday_tenant_date "
            "ON organization_holidays(tenant_id, holiday_date)");
        executor.execute(
            "CREATE INDEX IF NOT EXISTS organization_holiday_month "
            "ON organization_holidays(tenant_id, holiday_date)");

        rewriteStaffRolePermissionsSorted(executor, [](StaffRolePermissions& role) {
            if (!holdsPermission(role.keys, "menu.settings.view") &&
                !holdsPermission(role.keys, "menu.organization.view")) {
                return false;
            }
            role.keys.push_back("menu.calendar.view");
            role.keys.push_back("calendar.view");
            return true;
        });
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(OrganizationCalendarMigration)

}  // namespace shelvora::migrations
