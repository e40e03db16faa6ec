// The desk's summary cards: counts of today's work, open loans and reservations, the collection
// and members, a seven-day trend and the latest activity. Reading it first expires the pickups
// whose time has passed (with their events), handing each title on to its next reservation.
#include <algorithm>
#include <array>
#include <functional>
#include <cstdio>

#include "core/database/sqlite/modules/collection_items/circulation_desk_queries.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_hand_on.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tally_start.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/utils/zone_time.h"

namespace shelvora::collection {

namespace {


std::string summaryDateText(std::chrono::sys_days day) {
    const std::chrono::year_month_day ymd{day};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buffer;
}

}  // namespace

OrganizationDayRange organizationDayRange(sqlite::Connection& executor, std::chrono::system_clock::time_point instant,
                                          int daysBefore) {
    const CalendarDate today = organizationDayAt(executor, instant);
    const std::chrono::sys_days day =
        std::chrono::sys_days{std::chrono::year_month_day{std::chrono::year{today.year},
                                                          std::chrono::month{static_cast<unsigned>(today.month)},
                                                          std::chrono::day{static_cast<unsigned>(today.day)}}} -
        std::chrono::days{daysBefore};
    auto zone = zone_time::createZone(organizationTimeZoneId(executor));
    if (!zone) zone = zone_time::createZone("UTC");
    const auto startOf = [&](std::chrono::sys_days wall) {
        const auto moment = zone_time::instantOfWallClock(*zone, zone_time::Moment{wall.time_since_epoch()});
        return circulationTimeText(std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(moment.time_since_epoch())));
    };
    static constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return OrganizationDayRange{summaryDateText(day), startOf(day), startOf(day + std::chrono::days{1}),
                                kWeekdays[std::chrono::weekday{day}.c_encoding()]};
}

void CirculationStore::expirePassedPickups(const std::string& tenant, const std::string& libraryId) {
    std::vector<Json> expired;
    const std::string now = circulationNow(_database);
    // Only the pickups waiting now, from their own index: the library's due-date index would walk
    // every loan ever due before now.
    std::string where = std::string("tenant_id = ? AND ") + kIndexedReadyPickup + " AND due_at IS NOT NULL AND due_at <= ?";
    sqlite::Params params{tenant, now};
    if (!libraryId.empty()) {
        where += " AND +library_id = ?";
        params.emplace_back(libraryId);
    }
    const std::string passedPickups = "FROM circulation_transactions INDEXED BY idx_circulation_ready_pickups WHERE " + where;
    // Every summary read passes here: take the write lock only when a pickup has passed.
    const bool anyPassed = _database.withConnection([&](sqlite::Connection& db) {
        return db.queryOne("SELECT 1 " + passedPickups + " LIMIT 1", params).has_value();
    });
    if (!anyPassed) return;
    _database.executeTransaction([&](sqlite::Connection& tx) {
        const SessionActorScope actorScope(tx, _database.currentActorId());
        const auto passed = tx.query("SELECT * " + passedPickups, params);
        if (passed.empty()) return;
        const std::string actor = circulationActor(tx);
        for (const auto& row : passed) {
            // The hand-on closes every passed pickup of the title with its event, then serves the
            // next reservation with the copy this one held.
            if (tx.queryOne("SELECT 1 FROM circulation_transactions WHERE id = ? AND closed_at IS NULL",
                            {memberText(row, "id")})) {
                activateNextReservationForReturnedCopy(_database, tx, row, now, actor);
            }
            expired.push_back(expiredPickupNotice(row, now));
        }
    });
    if (expired.empty()) return;
    for (const auto& row : expired) {
        try {
            _database.notifications().queueLocalNotificationEvent(tenant, "reservation_expired", row);
        } catch (const std::exception& error) {
            SupportLogger::error("CirculationStore", "queue notification reservation_expired", error.what());
        }
    }
    _database.markAsDirty();
}

Json CirculationStore::getCirculationManagerSummary(const std::string& tenantId, const std::string& libraryId) {
    const std::string tenant = trim(tenantId);
    if (tenant.empty()) {
        return Json{{"activeLoans", 0}, {"reservations", 0}, {"dueToday", 0}, {"overdue", 0}, {"borrowingRules", 0}};
    }
    const std::string library = trim(libraryId);
    _schema.ensureTables();
    expirePassedPickups(tenant, library);
    // The member and copy tallies the counts below read. The check is the connection's cached
    // schema names; a missing group is only begun here (its count walks in the background, see
    // walkDashboardTallies), and its figures read as counting until it is done.
    // The begin waits for no flush of the disk with the store held (startDashboardTallies).
    if (!_database.withConnection([](sqlite::Connection& db) { return dashboard::dashboardTalliesInPlace(db); })) {
        dashboard::startDashboardTallies(_database);
    }
    const std::vector<std::string> counting =
        _database.withConnection([](sqlite::Connection& db) { return dashboard::walkingTallyGroups(db); });
    const auto isCounting = [&](const char* group) {
        return std::find(counting.begin(), counting.end(), group) != counting.end();
    };

    // Every figure is its own short read, each served by an index that holds only what it counts
    // or by a tally kept with the rows, so the store's lock is never held for the whole summary.
    const auto read = [&](const std::function<Json(sqlite::Connection&)>& work) {
        return _database.withConnection([&](sqlite::Connection& db) { return work(db); });
    };
    const auto nowTime = circulationClockNow(_database);
    const std::string now = circulationTimeText(nowTime);
    const std::vector<OrganizationDayRange> days = _database.withConnection([&](sqlite::Connection& db) {
        std::vector<OrganizationDayRange> found;
        for (int n = 6; n >= 0; --n) found.push_back(organizationDayRange(db, nowTime, n));
        return found;
    });
    const OrganizationDayRange& today = days.back();

    // The libraries counted: the one asked for, else the actor's, else every library of the
    // tenant. Figures kept per library (events, tallies) are summed over this list.
    std::vector<std::string> libraries;
    if (!library.empty()) {
        libraries.push_back(library);
    } else if (const auto actorLibraries = _database.currentActorLibraryIds()) {
        libraries = *actorLibraries;
    } else {
        read([&](sqlite::Connection& db) {
            // Small tables of one row per library and kind: the libraries anything was counted in.
            for (const char* table : {"circulation_event_counts", "dashboard_copy_tally", "dashboard_member_tally"}) {
                if (!db.tableExists(table)) continue;
                for (const auto& row : db.query(std::string("SELECT DISTINCT library_id AS id FROM ") + table +
                                                    " WHERE tenant_id = ?",
                                                {tenant})) {
                    const std::string id = memberText(row, "id");
                    if (std::find(libraries.begin(), libraries.end(), id) == libraries.end()) libraries.push_back(id);
                }
            }
            return Json();
        });
    }
    // The scope of transaction and copy rows: the tenant, the library asked for and the actor's
    // libraries.
    std::string scope = "tenant_id = ?";
    sqlite::Params scopeParams{tenant};
    if (!library.empty()) {
        scope += " AND library_id = ?";
        scopeParams.emplace_back(library);
    }
    addActorLibraryScope(_database, "library_id", scope, scopeParams);
    std::string inLibraries = "library_id IN (";
    sqlite::Params libraryParams;
    for (const auto& id : libraries) {
        inLibraries += libraryParams.empty() ? "?" : ", ?";
        libraryParams.emplace_back(id);
    }
    inLibraries += ")";

    const auto count = [&](const std::string& table, const std::string& condition, sqlite::Params extra = {}) {
        return read([&](sqlite::Connection& db) {
                   sqlite::Params params = scopeParams;
                   for (auto& value : extra) params.push_back(std::move(value));
                   return Json(countCirculationRows(db, "SELECT COUNT(*) AS n FROM " + table + " WHERE " + scope +
                                                             (condition.empty() ? "" : " AND " + condition),
                                                    params));
               })
            .get<long long>();
    };
    // Sums over the libraries counted, from a table kept per tenant and library.
    const auto perLibrary = [&](const std::string& sql, sqlite::Params extra = {}) -> long long {
        if (libraries.empty()) return 0;
        return read([&](sqlite::Connection& db) {
                   // The library list comes last, as its condition does.
                   sqlite::Params params{tenant};
                   for (auto& value : extra) params.push_back(std::move(value));
                   for (const auto& value : libraryParams) params.push_back(value);
                   return Json(countCirculationRows(db, sql + " AND " + inLibraries, params));
               })
            .get<long long>();
    };
    // Issues, returns and renewals are their events: each happens once, whatever path wrote it.
    const auto events = [&](const char* type, const OrganizationDayRange& day) {
        return perLibrary("SELECT COUNT(*) AS n FROM circulation_events INDEXED BY idx_circulation_events_type_timeline "
                          "WHERE tenant_id = ? AND event_type = '" + std::string(type) +
                              "' AND occurred_at >= ? AND occurred_at < ?",
                          {day.startUtc, day.endUtc});
    };
    const auto list = [&](const std::string& index, const std::string& condition, const std::string& columns,
                          const std::string& order) {
        return read([&](sqlite::Connection& db) {
            Json items = Json::array();
            for (const auto& row : db.query("SELECT " + columns + " FROM circulation_transactions INDEXED BY " + index +
                                                " WHERE " + scope + " AND " + condition + " ORDER BY " + order + " LIMIT 8",
                                            scopeParams)) {
                items.push_back(row);
            }
            return items;
        });
    };

    Json trend = Json::array();
    for (const auto& day : days) {
        trend.push_back(Json{{"label", day.weekday}, {"date", day.date}, {"issued", events("issue", day)},
                             {"returned", events("return", day)}});
    }
    const std::string openLoan = std::string(kIndexedOpenLoan) + " AND " + loanStatusOpen();
    const std::string reference = openLoan + " AND " + kIndexedReferenceLoan;
    const std::string openReservation = kIndexedOpenReservation;
    Json summary;
    summary["issuedToday"] = trend.back()["issued"];
    summary["returnedToday"] = trend.back()["returned"];
    summary["activeLoans"] = count("circulation_transactions", openLoan);
    summary["reservations"] = count("circulation_transactions", openReservation);
    summary["queuedReservations"] = count("circulation_transactions", openReservation + " AND lower(status) = 'queued'");
    summary["readyReservations"] = count("circulation_transactions",
                                         openReservation + " AND lower(status) IN ('ready_for_pickup', 'reserved')");
    summary["referenceIssued"] = count("circulation_transactions", reference);
    summary["referenceIssuedItems"] =
        list("idx_circulation_open_reference_loans", reference,
             "id, member_id AS memberId, copy_id AS copyId, status, opened_at AS openedAt, due_at AS dueAt", "due_at ASC");
    summary["dueToday"] =
        count("circulation_transactions", openLoan + " AND due_at >= ? AND due_at < ?", {today.startUtc, today.endUtc});
    summary["overdue"] = count("circulation_transactions", openLoan + " AND due_at < ?", {now});
    // The organization's rules, and those of the libraries counted.
    summary["borrowingRules"] = read([&](sqlite::Connection& db) {
        sqlite::Params params{tenant};
        for (const auto& value : libraryParams) params.push_back(value);
        return Json(countCirculationRows(db,
                                         "SELECT COUNT(*) AS n FROM circulation_borrowing_rules WHERE tenant_id = ? "
                                         "AND deleted_at IS NULL AND (library_id IS NULL OR library_id = '' OR " +
                                             inLibraries + ")",
                                         params));
    });
    summary["finesCollectedToday"] = 0;
    // Named: once a library has lost or damaged copies, the engine would count them through a
    // library-wide index of every copy instead.
    summary["lostItems"] = count("copies INDEXED BY idx_copies_lost_condition", kIndexedLostCopy);
    summary["damagedItems"] = count("copies INDEXED BY idx_copies_damaged_condition", kIndexedDamagedCopy);
    summary["totalCollection"] =
        perLibrary("SELECT COALESCE(SUM(copies), 0) AS n FROM dashboard_copy_tally WHERE tenant_id = ?");
    // Holdings by material type: the qualifying types are read first, then counted by index.
    const auto holdingsOfTypes = [&](const std::string& typeCondition, bool periodicalNames) -> long long {
        return read([&](sqlite::Connection& db) {
                   std::vector<std::string> keys;
                   if (db.tableExists("collection_material_types")) {
                       for (const auto& row : db.query("SELECT material_key FROM collection_material_types "
                                                       "WHERE tenant_id = ? AND (" + typeCondition + ")",
                                                       {tenant})) {
                           keys.push_back(memberText(row, "material_key"));
                       }
                   }
                   if (periodicalNames && db.tableExists("dashboard_copy_tally")) {
                       for (const auto& row :
                            db.query("SELECT DISTINCT material_key FROM dashboard_copy_tally WHERE tenant_id = ? "
                                     "AND instr(lower(material_key), 'periodical') > 0",
                                     {tenant})) {
                           const std::string key = memberText(row, "material_key");
                           if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
                       }
                   }
                   if (keys.empty() || libraries.empty()) return Json(0);
                   sqlite::Params params{tenant};
                   std::string marks;
                   for (const auto& key : keys) {
                       marks += marks.empty() ? "?" : ", ?";
                       params.emplace_back(key);
                   }
                   for (const auto& value : libraryParams) params.push_back(value);
                   return Json(countCirculationRows(
                       db,
                       "SELECT COUNT(*) AS n FROM library_catalogs INDEXED BY idx_library_catalogs_material_scope "
                       "WHERE tenant_id = ? AND material_type_key IN (" + marks + ") AND " + inLibraries,
                       params));
               })
            .get<long long>();
    };
    summary["totalPeriodicals"] = holdingsOfTypes("lower(IFNULL(record_flow, '')) = 'periodical' OR "
                                                  "instr(lower(material_key), 'periodical') > 0",
                                                  true);
    summary["totalDigitalItems"] = holdingsOfTypes(
        "lower(IFNULL(nature, '')) = 'digital' OR lower(IFNULL(format, '')) IN ('digital', 'electronic', 'online')", false);
    summary["totalDigitalBytes"] = 0;
    // Members: the whole organization for a staff member with full access and no library chosen;
    // else the members linked to the libraries counted, from the tally of those links (a member
    // linked to two of them counts in each).
    if (library.empty() && !_database.currentActorLibraryIds()) {
        const auto tenantCount = [&](const std::string& sql, sqlite::Params params) {
            return read([&](sqlite::Connection& db) { return Json(countCirculationRows(db, sql, params)); });
        };
        summary["totalMembers"] = tenantCount("SELECT COUNT(*) AS n FROM members WHERE tenant_id = ?", {tenant});
        summary["activeMembers"] = tenantCount(
            "SELECT COUNT(*) AS n FROM members WHERE tenant_id = ? AND lower(IFNULL(status, 'active')) = 'active'",
            {tenant});
        summary["expiredMemberships"] = tenantCount(
            "SELECT COUNT(*) AS n FROM members WHERE tenant_id = ? AND membership_expiry_date < ?", {tenant, today.date});
    } else {
        const std::string members =
            "SELECT COALESCE(SUM(members), 0) AS n FROM dashboard_member_tally WHERE tenant_id = ?";
        summary["totalMembers"] = perLibrary(members);
        summary["activeMembers"] = perLibrary(members + " AND status_key = 'active'");
        summary["expiredMemberships"] =
            perLibrary(members + " AND expiry_known = 1 AND expiry_day <> '' AND expiry_day < ?", {today.date});
    }
    // Figures of a tally still being counted: none yet, named so that a screen can say so.
    Json countingFigures = Json::array();
    const auto markCounting = [&](const char* group, std::initializer_list<const char*> figures) {
        if (!isCounting(group)) return;
        for (const char* figure : figures) {
            if (!summary.contains(figure)) continue;
            summary[figure] = nullptr;
            countingFigures.push_back(figure);
        }
    };
    markCounting("copies", {"totalCollection", "totalPeriodicals"});
    if (!library.empty() || _database.currentActorLibraryIds()) {
        markCounting("members", {"totalMembers", "activeMembers", "expiredMemberships"});
    }
    summary["countingFigures"] = countingFigures;
    summary["countingTallies"] = counting;
    summary["dailyTrend"] = trend;
    summary["recentActivity"] =
        list(library.empty() ? "idx_circulation_tenant_activity" : "idx_circulation_library_activity", "1",
             "id, member_id AS memberId, copy_id AS copyId, transaction_type AS type, status, opened_at AS openedAt, "
             "closed_at AS closedAt",
             std::string(kIndexedActivityTime) + " DESC");
    return summary;
}

}  // namespace shelvora::collection
