// The desk's summary cards: counts of today's work, open loans and reservations, the collection
// and members, a seven-day trend and the latest activity. Reading it first expires the pickups
// whose time has passed (with their events), handing each title on to its next reservation.
#include <array>
#include <cstdio>

#include "core/database/sqlite/modules/collection_items/circulation_desk_queries.h"
#include "core/database/sqlite/modules/collection_items/circulation_hand_on.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/utils/zone_time.h"

namespace shelvora::collection {

namespace {

constexpr const char* kSummaryOpenLoan =
    "closed_at IS NULL AND lower(transaction_type) IN ('issue', 'renewal')";
constexpr const char* kSummaryOpenReservation = "closed_at IS NULL AND lower(transaction_type) = 'reservation'";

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
    std::string where = "tenant_id = ? AND closed_at IS NULL AND lower(transaction_type) = 'reservation' "
                        "AND lower(status) = 'ready_for_pickup' AND due_at IS NOT NULL AND due_at <= ?";
    sqlite::Params params{tenant, now};
    if (!libraryId.empty()) {
        where += " AND library_id = ?";
        params.emplace_back(libraryId);
    }
    // Every summary read passes here: take the write lock only when a pickup has passed.
    const bool anyPassed = _database.withConnection([&](sqlite::Connection& db) {
        return db.queryOne("SELECT 1 FROM circulation_transactions WHERE " + where + " LIMIT 1", params).has_value();
    });
    if (!anyPassed) return;
    _database.executeTransaction([&](sqlite::Connection& tx) {
        const SessionActorScope actorScope(tx, _database.currentActorId());
        const auto passed = tx.query("SELECT * FROM circulation_transactions WHERE " + where, params);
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

    return _database.withConnection([&](sqlite::Connection& db) {
        const auto nowTime = circulationClockNow(_database);
        const std::string now = circulationTimeText(nowTime);
        const OrganizationDayRange today = organizationDayRange(db, nowTime, 0);

        // The scope of transaction and copy counts: the tenant, the library asked for and the
        // actor's libraries.
        std::string scope = "tenant_id = ?";
        sqlite::Params scopeParams{tenant};
        if (!library.empty()) {
            scope += " AND library_id = ?";
            scopeParams.emplace_back(library);
        }
        addActorLibraryScope(_database, "library_id", scope, scopeParams);
        const auto count = [&](const std::string& table, const std::string& condition, sqlite::Params extra = {}) {
            sqlite::Params params = scopeParams;
            for (auto& value : extra) params.push_back(std::move(value));
            return countCirculationRows(db, "SELECT COUNT(*) AS n FROM " + table + " WHERE " + scope +
                                                (condition.empty() ? "" : " AND (" + condition + ")"),
                                        params);
        };
        const auto tenantCount = [&](const std::string& sql) {
            return countCirculationRows(db, sql, {tenant, today.date});
        };
        const auto list = [&](const std::string& condition, const std::string& columns, const std::string& order) {
            Json items = Json::array();
            for (const auto& row : db.query("SELECT " + columns + " FROM circulation_transactions WHERE " + scope +
                                                " AND (" + condition + ") ORDER BY " + order + " LIMIT 8",
                                            scopeParams)) {
                items.push_back(row);
            }
            return items;
        };

        Json trend = Json::array();
        for (int n = 6; n >= 0; --n) {
            const OrganizationDayRange day = organizationDayRange(db, nowTime, n);
            trend.push_back(Json{
                {"label", day.weekday},
                {"date", day.date},
                {"issued", count("circulation_transactions",
                                 std::string("lower(transaction_type) IN ('issue', 'renewal') AND opened_at >= ? "
                                             "AND opened_at < ?"),
                                 {day.startUtc, day.endUtc})},
                {"returned", count("circulation_transactions", "closed_at >= ? AND closed_at < ?", {day.startUtc, day.endUtc})}});
        }
        const std::string reference = std::string(kSummaryOpenLoan) +
                                      " AND lower(IFNULL(metadata_json, '')) LIKE '%\"reading_room_only\":true%'";
        Json summary;
        summary["issuedToday"] = count("circulation_transactions",
                                       "lower(transaction_type) IN ('issue', 'renewal') AND opened_at >= ? AND opened_at < ?",
                                       {today.startUtc, today.endUtc});
        summary["returnedToday"] =
            count("circulation_transactions", "closed_at >= ? AND closed_at < ?", {today.startUtc, today.endUtc});
        summary["activeLoans"] = count("circulation_transactions", kSummaryOpenLoan);
        summary["reservations"] = count("circulation_transactions", kSummaryOpenReservation);
        summary["queuedReservations"] =
            count("circulation_transactions", std::string(kSummaryOpenReservation) + " AND lower(status) = 'queued'");
        summary["readyReservations"] = count(
            "circulation_transactions",
            std::string(kSummaryOpenReservation) + " AND lower(status) IN ('ready_for_pickup', 'reserved')");
        summary["referenceIssued"] = count("circulation_transactions", reference);
        summary["referenceIssuedItems"] =
            list(reference, "id, member_id AS memberId, copy_id AS copyId, status, opened_at AS openedAt, due_at AS dueAt",
                 "due_at ASC");
        summary["dueToday"] = count("circulation_transactions",
                                    std::string(kSummaryOpenLoan) + " AND due_at >= ? AND due_at < ?",
                                    {today.startUtc, today.endUtc});
        summary["overdue"] = count("circulation_transactions", std::string(kSummaryOpenLoan) + " AND due_at < ?", {now});
        summary["borrowingRules"] =
            tenantCount("SELECT COUNT(*) AS n FROM circulation_borrowing_rules WHERE tenant_id = ? AND deleted_at IS NULL "
                        "AND ? IS NOT NULL");
        summary["finesCollectedToday"] = 0;
        summary["lostItems"] = count("copies", "lower(IFNULL(status, '')) IN ('lost', 'missing')");
        summary["damagedItems"] = count("copies", "lower(IFNULL(status, '')) IN ('damaged', 'repair', 'under_repair')");
        summary["totalCollection"] = count("copies", "");
        // The catalogue counts scope library_catalogs through its alias.
        std::string holdingScope = "lc.tenant_id = ?";
        sqlite::Params holdingParams{tenant};
        if (!library.empty()) {
            holdingScope += " AND lc.library_id = ?";
            holdingParams.emplace_back(library);
        }
        addActorLibraryScope(_database, "lc.library_id", holdingScope, holdingParams);
        // Without the material types table every type reads as a plain one.
        const bool typesKnown = db.tableExists("collection_material_types");
        const auto holdingCount = [&](const std::string& condition) {
            return countCirculationRows(db,
                                        "SELECT COUNT(*) AS n FROM library_catalogs lc " +
                                            std::string(typesKnown ? "LEFT JOIN collection_material_types cmt ON "
                                                                     "cmt.tenant_id = lc.tenant_id AND cmt.material_key = "
                                                                     "lc.material_type_key "
                                                                   : "") +
                                            "WHERE " + holdingScope + " AND (" + condition + ")",
                                        holdingParams);
        };
        summary["totalPeriodicals"] = holdingCount(
            std::string(typesKnown ? "lower(IFNULL(cmt.record_flow, '')) = 'periodical' OR " : "") +
            "lower(IFNULL(lc.material_type_key, '')) LIKE '%periodical%'");
        summary["totalDigitalItems"] =
            typesKnown ? holdingCount("lower(IFNULL(cmt.nature, '')) = 'digital' OR lower(IFNULL(cmt.format, '')) IN "
                                      "('digital', 'electronic', 'online')")
                       : 0LL;
        summary["totalDigitalBytes"] = 0;
        summary["totalMembers"] = tenantCount("SELECT COUNT(*) AS n FROM members WHERE tenant_id = ? AND ? IS NOT NULL");
        summary["activeMembers"] = tenantCount(
            "SELECT COUNT(*) AS n FROM members WHERE tenant_id = ? AND lower(IFNULL(status, 'active')) = 'active' "
            "AND ? IS NOT NULL");
        summary["expiredMemberships"] = tenantCount(
            "SELECT COUNT(*) AS n FROM members WHERE tenant_id = ? AND membership_expiry_date < ?");
        summary["dailyTrend"] = trend;
        summary["recentActivity"] = list("1", "id, member_id AS memberId, copy_id AS copyId, transaction_type AS type, "
                                              "status, opened_at AS openedAt, closed_at AS closedAt",
                                         "COALESCE(closed_at, opened_at, created_at) DESC");
        return summary;
    });
}

}  // namespace shelvora::collection
