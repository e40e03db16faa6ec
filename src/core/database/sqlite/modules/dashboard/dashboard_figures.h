#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

// The aggregate queries of the dashboard overview, each limited to one organization and one
// library. Only grouped rows leave the database: one per material type, per plan name, per
// bucket and event type, per ledger direction. Copies, members and events are read from their
// tallies (dashboard_tallies.h), so an overview costs about the same for any library size.
namespace shelvora::dashboard {

struct DashboardWindow;

// Every live copy by its creation time within its library: the rows of the hours a window
// boundary cuts.
inline constexpr const char* kCopyCreatedIndex = "idx_copies_dashboard_created";
inline constexpr const char* kCopyCreatedIndexOn = "copies(tenant_id, library_id, created_at) WHERE deleted_at IS NULL";

// The indexes the queries run on and the tallies they read (see dashboard_tallies.h); cheap when
// they are in place.
void ensureDashboardIndexes(sqlite::Connection& db);
// The indexes alone: the tallies are begun and walked apart (beginDashboardTallies), so that a
// store without them is not counted whole in one transaction.
void ensureDashboardReadIndexes(sqlite::Connection& db);

// Drops the indexes of an earlier way of counting the figures.
void dropSupersededDashboardIndexes(sqlite::Connection& db);

// A number read from a row: an integer as it is, a text parsed as an integer, else 0.
std::int64_t dashboardInteger(const nlohmann::ordered_json& value);

struct DashboardScope {
    std::string tenantId;
    std::string libraryId;
};

// Copies per material type ({"key", "label", "value"}), largest first, and their total.
struct CollectionFigures {
    nlohmann::ordered_json segments = nlohmann::ordered_json::array();
    std::int64_t total = 0;
};
CollectionFigures collectionFigures(sqlite::Connection& db, const DashboardScope& scope);

// Live counted copies created inside the window.
std::int64_t itemsAdded(sqlite::Connection& db, const DashboardScope& scope, const DashboardWindow& window);

struct MemberFigures {
    std::int64_t total = 0, active = 0, inactive = 0, added = 0, expired = 0, expiringSoon = 0;
    nlohmann::ordered_json distribution = nlohmann::ordered_json::array();  // at most 6 {"label", "value"}
};
MemberFigures memberFigures(sqlite::Connection& db, const DashboardScope& scope, const DashboardWindow& window);

// Events per type ("issue", "renew", "return", "reserve") of the window, of the window before it,
// and per chart bucket.
struct EventFigures {
    std::map<std::string, std::int64_t> current;
    std::map<std::string, std::int64_t> previous;
    std::vector<std::map<std::string, std::int64_t>> buckets;
};
EventFigures eventFigures(sqlite::Connection& db, const DashboardScope& scope, const DashboardWindow& window);

struct LoanFigures {
    std::int64_t borrowed = 0, overdue = 0, activeReservations = 0;
};
LoanFigures loanFigures(sqlite::Connection& db, const DashboardScope& scope, const std::string& nowUtc);

// The accounts block in the organization's currency only. `permitted` false: the block is off
// and carries no amounts.
nlohmann::ordered_json accountsFigures(sqlite::Connection& db, const DashboardScope& scope,
                                       const DashboardWindow& window, bool permitted);

}  // namespace shelvora::dashboard
