#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Dashboard overview store (modules/dashboard_module, db.dashboard()): one library, one period on
// the library's wall clock (dashboard/dashboard_period: the window, the window before it, the
// chart buckets; daily, weekly and yearly buckets start on the wall clock, one per calendar
// month), and the aggregates (dashboard/dashboard_figures). Copies, members and events are read
// from tallies that triggers keep (dashboard/dashboard_tallies, made by the migration
// dashboard_tallies and checked on every overview: a group whose triggers are missing is counted
// again from its rows): counted copies per material type, copies and members per creation hour,
// member links per plan, status and expiry day, events per hour and type. An hour that a window or
// bucket boundary cuts is read from its rows, every other hour from its tally, so a figure is the
// same as a count over the rows. Placeholder members recovered by a legacy migration are few and
// taken off at read time. Open loans and ledger sums (the organization's currency only) are
// grouped queries over their indexes. The actor needs "menu.dashboard.view" and the library; the
// accounts block needs "accounts.view". The not-arrived periodical copy test is shared with the
// sidebar counts (collection_items/counted_copy_sql.h). SqliteDashboardService runs the
// notification queue and writes the snapshot on the background executor.

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

class Clock;
class SqliteDatabase;

// The figures of the dashboard overview in local mode (db.dashboard()): one organization, one
// library, one period, counted on the library's wall clock. Every figure is an aggregate in SQL.
class DashboardModule {
public:
    static constexpr const char* kViewPermission = "menu.dashboard.view";
    static constexpr const char* kAccountsPermission = "accounts.view";

    DashboardModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock);

    // The overview map: "scope", "kpis", "collection", "membership", "circulation", "accounts",
    // "insights", "generatedAt". The organization is the session's (another one is refused); the
    // actor needs "menu.dashboard.view" and access to the library; without "accounts.view" the
    // accounts block is off. `period`: "daily", "weekly", "monthly" or "yearly" (anything else
    // counts as "daily"). Throws ValidationError for a blank library and StateError on refusal.
    nlohmann::ordered_json getDashboardOverviewData(const std::optional<std::string>& tenantId,
                                                    const std::string& libraryId, const std::string& period);

    // Makes what the module keeps in the store (tables, indexes, triggers), once per store; the
    // first query does it too.
    void ensureSchema();

private:

    SqliteDatabase& _database;
    std::shared_ptr<const Clock> _clock;
    std::atomic<bool> _schemaReady{false};
};

}  // namespace shelvora
