#include "core/database/sqlite/modules/staff_role_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"
#include "core/utils/iso_time.h"

namespace shelvora::migrations {
namespace {

// Organizations set up before new ones were given their built-in staff roles get them now, so
// the menu counts "Admin" and "Librarian" before the roles page was ever opened (opening it has
// always added them).
class StaffRoleDefaultsMigration final : public SqliteMigration {
public:
    StaffRoleDefaultsMigration()
        : SqliteMigration("2026_12_30_000400_staff_role_defaults", "Give every organization its built-in staff roles") {}

protected:
    void runUpAt(sqlite::Connection& executor, const Clock& clock) const override {
        if (!executor.tableExists("tenants") || !executor.tableExists("libraries")) return;
        const std::string now = formatUtcIsoTime(clock.now());
        for (const auto& row : executor.query("SELECT id FROM tenants WHERE id IS NOT NULL AND TRIM(id) <> '' ORDER BY id")) {
            if (row["id"].is_string()) StaffRoleModule::ensureBuiltInRoles(executor, row["id"].get<std::string>(), now);
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(StaffRoleDefaultsMigration)

}  // namespace shelvora::migrations
