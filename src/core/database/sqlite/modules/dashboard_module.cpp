#include "core/database/sqlite/modules/dashboard_module.h"

#include <algorithm>
#include <cmath>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_material_type_module.h"
#include "core/database/sqlite/modules/dashboard/dashboard_figures.h"
#include "core/database/sqlite/modules/dashboard/dashboard_period.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using dashboard::DashboardWindow;

bool dashboardHasColumn(sqlite::Connection& db, std::string_view table, std::string_view column) {
    if (!db.tableExists(table)) return false;
    const auto columns = db.columnNames(table);
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

std::string dashboardStoredZone(sqlite::Connection& db, const std::string& sql, const sqlite::Params& params) {
    const auto value = db.queryValue(sql, params);
    const Json zone = value ? value->toJson() : Json();
    return zone.is_string() ? trim(zone.get<std::string>()) : std::string();
}

// The stored zone name of the library, else of the organization's main library, else of the
// organization profile, else "UTC".
std::string dashboardTimezone(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId) {
    std::string zone;
    if (dashboardHasColumn(db, "libraries", "timezone")) {
        zone = dashboardStoredZone(db, "SELECT timezone FROM libraries WHERE tenant_id = ? AND id = ?", {tenantId, libraryId});
        if (zone.empty() && dashboardHasColumn(db, "libraries", "is_main")) {
            zone = dashboardStoredZone(db, "SELECT timezone FROM libraries WHERE tenant_id = ? AND is_main = 1 LIMIT 1",
                                       {tenantId});
        }
    }
    if (zone.empty() && dashboardHasColumn(db, "library_info", "timezone")) {
        zone = dashboardStoredZone(db, "SELECT timezone FROM library_info ORDER BY rowid LIMIT 1", {});
    }
    return zone.empty() ? "UTC" : zone;
}

std::int64_t eventCount(const std::map<std::string, std::int64_t>& counts, const char* type) {
    const auto found = counts.find(type);
    return found == counts.end() ? 0 : found->second;
}

std::int64_t circulatedCount(const std::map<std::string, std::int64_t>& counts) {
    return eventCount(counts, "issue") + eventCount(counts, "renew") + eventCount(counts, "return") +
           eventCount(counts, "reserve");
}

Json seriesOf(const dashboard::EventFigures& events, const DashboardWindow& window) {
    Json series = Json::array();
    for (std::size_t i = 0; i < window.bucketLabels.size(); ++i) {
        const auto& bucket = events.buckets[i];
        series.push_back(Json{{"label", window.bucketLabels[i]},
                              {"issues", eventCount(bucket, "issue")},
                              {"returns", eventCount(bucket, "return")},
                              {"renewals", eventCount(bucket, "renew")},
                              {"reservations", eventCount(bucket, "reserve")}});
    }
    return series;
}

Json insightsOf(std::int64_t overdue, std::int64_t expiringSoon, std::int64_t reservations, const Json& change) {
    Json insights = Json::array();
    if (overdue > 0) insights.push_back(Json{{"key", "overdue"}, {"severity", "critical"}, {"value", overdue}});
    if (expiringSoon > 0) {
        insights.push_back(Json{{"key", "expiring_members"}, {"severity", "warning"}, {"value", expiringSoon}});
    }
    if (reservations > 0) insights.push_back(Json{{"key", "reservations"}, {"severity", "info"}, {"value", reservations}});
    if (change.is_number() && std::abs(change.get<double>()) >= 5.0) {
        const double value = change.get<double>();
        insights.push_back(Json{{"key", "circulation_change"},
                                {"severity", value >= 0 ? "positive" : "warning"},
                                {"value", std::abs(value)}});
    }
    return insights;
}

}  // namespace

DashboardModule::DashboardModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock)
    : _database(database), _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

void DashboardModule::ensureSchema() {
    if (_schemaReady.load()) return;
    _database.collectionItems().ensureCollectionSchemaForLegacyMigration();
    _database.materialTypes().ensureMaterialTypeSchemaForLegacyMigration();
    _database.executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardIndexes(db); });
    _schemaReady.store(true);
}

Json DashboardModule::getDashboardOverviewData(const std::optional<std::string>& tenantId, const std::string& libraryId,
                                               const std::string& period) {
    const std::string library = trim(libraryId);
    if (library.empty()) throw StateError("Library is required.");
    _database.requireCurrentActorPermission(kViewPermission);
    _database.requireCurrentActorLibraryAccess({library});
    const bool accountsPermitted = _database.currentActorHolds(kAccountsPermission);
    ensureSchema();

    Json overview;
    // One transaction, so every figure reads the same state of the store.
    _database.executeTransaction([&](sqlite::Connection& db) {
        const dashboard::DashboardScope scope{
            StoreAccess::requireSessionOrganization(_database, db, tenantId, {"libraries", "members", "library_catalogs"}),
            library};
        // Tables made after the first overview of this run get their tallies here.
        dashboard::ensureDashboardTallies(db);
        const auto now = _clock->now();
        const std::string storedZone = dashboardTimezone(db, scope.tenantId, library);
        const DashboardWindow window = dashboard::dashboardWindow(period, dashboard::dashboardZoneId(storedZone), now);

        const auto collection = dashboard::collectionFigures(db, scope);
        const std::int64_t added = dashboard::itemsAdded(db, scope, window);
        const auto members = dashboard::memberFigures(db, scope, window);
        const auto events = dashboard::eventFigures(db, scope, window);
        const auto loans = dashboard::loanFigures(db, scope, collection::circulationTimeText(now));
        Json accounts = dashboard::accountsFigures(db, scope, window, accountsPermitted);

        const std::int64_t circulated = circulatedCount(events.current);
        const std::int64_t previous = circulatedCount(events.previous);
        const Json change = previous == 0 ? Json(nullptr)
                                          : Json(static_cast<double>(circulated - previous) / static_cast<double>(previous) * 100.0);

        overview["scope"] = Json{{"tenantId", scope.tenantId},
                                 {"libraryIds", Json::array({library})},
                                 {"period", period},
                                 {"startDate", window.startDate},
                                 {"endDate", window.endDate},
                                 {"timezone", storedZone}};
        overview["kpis"] = Json{{"totalItems", collection.total},
                                {"itemsAdded", added},
                                {"activeMembers", members.active},
                                {"totalMembers", members.total},
                                {"newMembers", members.added},
                                {"circulated", circulated},
                                {"issues", eventCount(events.current, "issue")},
                                {"renewals", eventCount(events.current, "renew")},
                                {"returns", eventCount(events.current, "return")},
                                {"reservations", eventCount(events.current, "reserve")},
                                {"currentlyBorrowed", loans.borrowed},
                                {"overdue", loans.overdue},
                                {"circulationChangePercent", change}};
        overview["collection"] = Json{{"total", collection.total}, {"segments", collection.segments}};
        overview["membership"] = Json{{"total", members.total},
                                      {"active", members.active},
                                      {"new", members.added},
                                      {"expired", members.expired},
                                      {"inactive", members.inactive},
                                      {"expiringSoon", members.expiringSoon},
                                      {"pending", 0},
                                      {"distribution", members.distribution}};
        overview["circulation"] = Json{{"issues", eventCount(events.current, "issue")},
                                       {"returns", eventCount(events.current, "return")},
                                       {"renewals", eventCount(events.current, "renew")},
                                       {"reservations", eventCount(events.current, "reserve")},
                                       {"activeReservations", loans.activeReservations},
                                       {"overdue", loans.overdue},
                                       {"series", seriesOf(events, window)}};
        overview["accounts"] = std::move(accounts);
        overview["insights"] = insightsOf(loans.overdue, members.expiringSoon, loans.activeReservations, change);
        overview["generatedAt"] = formatUtcIsoTime(now);
    });
    return overview;
}

}  // namespace shelvora
