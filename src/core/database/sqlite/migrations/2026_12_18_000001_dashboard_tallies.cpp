#include "core/database/sqlite/modules/dashboard/dashboard_figures.h"
#include "core/database/sqlite/modules/navigation_count_indexes.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The dashboard overview reads copies, members and circulation events from tallies its triggers
// keep, instead of counting a library's rows on every load, and the sidebar's catalogue counts
// read the live catalogue rows in record order from an index. The tallies of an existing store are
// counted once here; the indexes of the earlier counting are dropped.
class DashboardTalliesMigration final : public SqliteMigration {
public:
    DashboardTalliesMigration()
        : SqliteMigration("2026_12_18_000001_dashboard_tallies",
                          "Keep dashboard tallies of copies, members and events; index live catalogue rows by record") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dashboard::dropSupersededDashboardIndexes(executor);
        dashboard::ensureDashboardIndexes(executor);
        ensureNavigationCountIndexes(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(DashboardTalliesMigration)

}  // namespace shelvora::migrations
