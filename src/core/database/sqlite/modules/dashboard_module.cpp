#include "core/database/sqlite/modules/dashboard_module.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_material_type_module.h"
#include "core/database/sqlite/modules/dashboard/dashboard_figures.h"
#include "core/database/sqlite/modules/dashboard/dashboard_period.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tally_start.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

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

// Rowids a first overview counts itself, per range, before leaving the rest to the background.
constexpr std::int64_t kInlineTallyRows = 1024;
constexpr int kInlineTallyRanges = 3;

// The figures of each tally group, as "section.field".
struct DashboardCountedFigures {
    const char* group;
    std::initializer_list<const char*> figures;
};
const DashboardCountedFigures kDashboardCountedFigures[] = {
    {"copies", {"kpis.totalItems", "kpis.itemsAdded", "collection.total", "collection.segments"}},
    {"members",
     {"kpis.activeMembers", "kpis.totalMembers", "kpis.newMembers", "membership.total", "membership.active",
      "membership.new", "membership.expired", "membership.inactive", "membership.expiringSoon",
      "membership.distribution"}},
    {"events",
     {"kpis.circulated", "kpis.issues", "kpis.renewals", "kpis.returns", "kpis.reservations",
      "kpis.circulationChangePercent", "circulation.issues", "circulation.returns", "circulation.renewals",
      "circulation.reservations", "circulation.series"}},
};

// Figures of a tally still being counted hold only the rows walked so far: none is shown, each is
// named in "countingFigures" so that the screen can say so, and no insight is drawn from them.
void dashboardMarkCounting(Json& overview, const std::vector<std::string>& counting) {
    Json named = Json::array();
    const auto isCounting = [&](std::string_view group) {
        return std::find(counting.begin(), counting.end(), group) != counting.end();
    };
    for (const auto& entry : kDashboardCountedFigures) {
        if (!isCounting(entry.group)) continue;
        for (const std::string_view figure : entry.figures) {
            const auto dot = figure.find('.');
            Json& field = overview[std::string(figure.substr(0, dot))][std::string(figure.substr(dot + 1))];
            field = field.is_array() ? Json::array() : Json(nullptr);
            named.push_back(figure);
        }
    }
    const auto drop = [&](std::string_view insight) {
        auto& insights = overview["insights"];
        for (auto it = insights.begin(); it != insights.end();) {
            it = it->value("key", std::string()) == insight ? insights.erase(it) : it + 1;
        }
    };
    if (isCounting("members")) drop("expiring_members");
    if (isCounting("events")) drop("circulation_change");
    overview["countingFigures"] = std::move(named);
    overview["countingTallies"] = counting;
}

}  // namespace

DashboardModule::DashboardModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock)
    : _database(database), _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

void DashboardModule::ensureSchema() {
    if (_schemaReady.load()) return;
    _database.collectionItems().ensureCollectionSchemaForLegacyMigration();
    _database.materialTypes().ensureMaterialTypeSchemaForLegacyMigration();
    _database.executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardReadIndexes(db); });
    _schemaReady.store(true);
}

Json DashboardModule::getDashboardOverviewData(const std::optional<std::string>& tenantId, const std::string& libraryId,
                                               const std::string& period) {
    const std::string library = trim(libraryId);
    if (library.empty()) throw refusalError(RefusalCode::library_required);
    _database.requireCurrentActorPermission(kViewPermission);
    _database.requireCurrentActorLibraryAccess({library});
    const bool accountsPermitted = _database.currentActorHolds(kAccountsPermission);
    ensureSchema();

    // A missing tally group (a store filled by a migration or import, or triggers of an earlier
    // version) is only begun here; its count walks in short transactions in the background
    // (DashboardTallyWalker) and its figures read as counting until it is done. The check is the
    // connection's kept schema names.
    // Each overview also walks a few short ranges itself, so that a small library is counted at once.
    bool inPlace = true;
    bool walking = false;
    _database.withConnection([&](sqlite::Connection& db) {
        inPlace = dashboard::dashboardTalliesInPlace(db);
        walking = !dashboard::walkingTallyGroups(db).empty();
    });
    const auto walkInline = [](sqlite::Connection& db) {
        for (int range = 0; range < kInlineTallyRanges; ++range) {
            if (!dashboard::walkDashboardTallies(db, kInlineTallyRows)) break;
        }
    };
    if (!inPlace) {
        dashboard::startDashboardTallies(_database, walkInline);
    } else if (walking) {
        _database.executeTransaction(walkInline);
    }

    Json overview;
    // One transaction, so every figure reads the same state of the store.
    _database.executeTransaction([&](sqlite::Connection& db) {
        const dashboard::DashboardScope scope{
            StoreAccess::requireSessionOrganization(_database, db, tenantId, {"libraries", "members", "library_catalogs"}),
            library};
        const std::vector<std::string> counting = dashboard::walkingTallyGroups(db);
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
        dashboardMarkCounting(overview, counting);
        overview["generatedAt"] = formatUtcIsoTime(now);
    });
    return overview;
}

}  // namespace shelvora
