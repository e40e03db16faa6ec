#pragma once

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
