#include "core/database/sqlite/modules/dashboard/dashboard_figures.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "core/database/sqlite/modules/accounts/ledger_income.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/counted_copy_sql.h"
#include "core/database/sqlite/modules/dashboard/dashboard_period.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/sqlite_index_statistics.h"
#include "core/utils/text.h"

namespace shelvora::dashboard {
namespace {

using Json = nlohmann::ordered_json;

// Numbered parameters, so pieces of a statement can be built in any order.
struct DashboardArgs {
    sqlite::Params params;
    std::string add(sqlite::Value value) {
        params.push_back(std::move(value));
        return "?" + std::to_string(params.size());
    }
};

// The hours that window boundaries cut: their rows are read from the source table, every other
// hour of the window from its tally. A row of an uncut hour compares with every boundary as its
// hour key does, so the same bucket test serves tally and source rows.
struct DashboardCutHours {
    std::vector<std::string> hours;  // sorted, distinct
};

DashboardCutHours dashboardCutHours(const std::vector<std::string>& boundaries) {
    std::set<std::string> hours;
    for (const auto& boundary : boundaries) hours.insert(boundary.substr(0, kDashboardHourLength));
    return {std::vector<std::string>(hours.begin(), hours.end())};
}

// "<hour> >= first AND <hour> <= last AND <hour> NOT IN (cut hours)": the tally rows strictly
// inside the cut span, less the cut hours themselves.
std::string dashboardWholeHours(const std::string& column, const DashboardCutHours& cuts, DashboardArgs& args) {
    std::string sql = column + " >= " + args.add(cuts.hours.front()) + " AND " + column + " <= " +
                      args.add(cuts.hours.back()) + " AND " + column + " NOT IN (";
    for (std::size_t i = 0; i < cuts.hours.size(); ++i) sql += (i ? ", " : "") + args.add(cuts.hours[i]);
    return sql + ")";
}

// One "<select> AND <time> >= hour AND <time> < next" per cut hour, joined by UNION ALL: exactly
// the rows whose time starts with that hour (the bound past it raises the hour's last character).
std::string dashboardCutHourRows(const std::string& select, const std::string& time, const DashboardCutHours& cuts,
                                 DashboardArgs& args) {
    std::string sql;
    for (const auto& hour : cuts.hours) {
        std::string next = hour;
        next.back() = static_cast<char>(next.back() + 1);
        if (!sql.empty()) sql += " UNION ALL ";
        sql += select + " AND " + time + " >= " + args.add(hour) + " AND " + time + " < " + args.add(next);
    }
    return sql;
}

// "CASE WHEN t < b1 THEN 0 WHEN t < b2 THEN 1 ... ELSE n END" for boundaries b0..bn (b0 and bn
// themselves bound the window outside the CASE).
std::string dashboardBucketCase(const std::string& time, const std::vector<std::string>& boundaries, DashboardArgs& args) {
    std::string sql = "CASE";
    for (std::size_t i = 1; i + 1 < boundaries.size(); ++i) {
        sql += " WHEN " + time + " < " + args.add(boundaries[i]) + " THEN " + std::to_string(i - 1);
    }
    return sql + " ELSE " + std::to_string(boundaries.size() - 2) + " END";
}

// A member placeholder that a legacy migration made from circulation history alone.
constexpr const char* kDashboardRecoveredMembers =
    "SELECT lm.target_id FROM legacy_migration_mappings lm WHERE lm.tenant_id = ?1 AND lm.target_table = 'members' "
    "AND lm.outcome = 'preserved_with_fallback' AND lm.target_id IS NOT NULL AND json_valid(lm.metadata_json) AND "
    "json_type(lm.metadata_json, '$.recovered_from_circulation_history') = 'true'";

std::string dashboardText(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

void ensureDashboardReadIndexes(sqlite::Connection& db) {
    // The rows of the hours a window boundary cuts; the rest comes from the tallies.
    if (db.tableExists("copies")) {
        sqlite::createIndexWithStatistics(db, kCopyCreatedIndex, kCopyCreatedIndexOn);
    }
    if (db.tableExists("members")) {
        sqlite::createIndexWithStatistics(db, "idx_members_dashboard_created",
                                          "members(tenant_id, REPLACE(created_at, ' ', 'T'))");
    }
    if (db.tableExists("circulation_transactions")) {
        sqlite::createIndexWithStatistics(db, "idx_circulation_transactions_dashboard_open",
                                          "circulation_transactions(tenant_id, library_id, transaction_type, due_at) "
                                          "WHERE closed_at IS NULL");
    }
}

void ensureDashboardIndexes(sqlite::Connection& db) {
    ensureDashboardReadIndexes(db);
    ensureDashboardTallies(db);
}

void dropSupersededDashboardIndexes(sqlite::Connection& db) {
    // The copy, member and event figures come from the tallies now; the event index repeated the
    // library event timeline's columns.
    for (const char* index : {"idx_copies_dashboard_holding", "idx_copies_dashboard_marked", "idx_members_dashboard",
                              "idx_circulation_events_dashboard"}) {
        db.execute(std::string("DROP INDEX IF EXISTS ") + index);
    }
}

std::int64_t dashboardInteger(const Json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) return static_cast<std::int64_t>(value.get<double>());
    if (!value.is_string()) return 0;
    const std::string text = trim(value.get<std::string>());
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

CollectionFigures collectionFigures(sqlite::Connection& db, const DashboardScope& scope) {
    std::map<std::string, std::string> names;
    if (db.tableExists("collection_material_types")) {
        for (const auto& row : db.query(
                 "SELECT material_key, name FROM collection_material_types WHERE tenant_id = ? AND material_key IS NOT "
                 "NULL",
                 {scope.tenantId})) {
            const std::string name = trim(dashboardText(row["name"]));
            if (!name.empty()) names.emplace(dashboardText(row["material_key"]), name);
        }
    }
    // Counted copies (live, under the library's live catalogue rows, not a not-arrived
    // placeholder) from their tally.
    std::map<std::string, std::int64_t> copiesByKey;
    if (db.tableExists("dashboard_copy_tally")) {
        for (const auto& row : db.query(
                 "SELECT material_key, copies FROM dashboard_copy_tally WHERE tenant_id = ? AND library_id = ? AND "
                 "copies <> 0",
                 {scope.tenantId, scope.libraryId})) {
            copiesByKey[dashboardText(row["material_key"])] += dashboardInteger(row["copies"]);
        }
    }
    CollectionFigures figures;
    std::vector<Json> segments;
    for (const auto& [key, copies] : copiesByKey) {
        if (copies <= 0) continue;
        const auto name = names.find(key);
        const std::string label = name != names.end() ? name->second : key.empty() ? "Other" : key;
        segments.push_back(Json{{"key", key.empty() ? "other" : key}, {"label", label}, {"value", copies}});
        figures.total += copies;
    }
    // Largest first; equal counts by key, so the order does not change between loads.
    std::sort(segments.begin(), segments.end(), [](const Json& a, const Json& b) {
        const auto left = a["value"].get<std::int64_t>(), right = b["value"].get<std::int64_t>();
        return left != right ? left > right : a["key"].get<std::string>() < b["key"].get<std::string>();
    });
    for (auto& segment : segments) figures.segments.push_back(std::move(segment));
    return figures;
}

std::int64_t itemsAdded(sqlite::Connection& db, const DashboardScope& scope, const DashboardWindow& window) {
    if (!db.tableExists("copies") || !db.tableExists("dashboard_copy_hour_tally")) return 0;
    // Live copies created inside the window that are not not-arrived placeholders.
    const auto cuts = dashboardCutHours({window.startUtc, window.endUtc});
    DashboardArgs args;
    const std::string tenant = args.add(scope.tenantId), library = args.add(scope.libraryId);
    const std::string whole = "SELECT hour AS t, copies AS n FROM dashboard_copy_hour_tally WHERE tenant_id = " + tenant +
                              " AND library_id = " + library + " AND " + dashboardWholeHours("hour", cuts, args);
    const std::string cut = dashboardCutHourRows(
        "SELECT cp.created_at AS t, 1 AS n FROM copies cp WHERE cp.tenant_id = " + tenant + " AND cp.library_id = " +
            library + " AND cp.deleted_at IS NULL AND NOT " + std::string(collection::kIsNoArrivalCopySql),
        "cp.created_at", cuts, args);
    const auto value = db.queryValue("SELECT COALESCE(SUM(n), 0) FROM (" + whole + " UNION ALL " + cut + ") WHERE t >= " +
                                         args.add(window.startUtc) + " AND t < " + args.add(window.endUtc),
                                     args.params);
    return value ? dashboardInteger(value->toJson()) : 0;
}

namespace {

// One plan's member figures (counted per link of a member to the library).
struct DashboardPlanFigures {
    std::int64_t total = 0, active = 0, inactive = 0, added = 0, expired = 0, expiring = 0;
};

}  // namespace

MemberFigures memberFigures(sqlite::Connection& db, const DashboardScope& scope, const DashboardWindow& window) {
    MemberFigures figures;
    if (!db.tableExists("members") || !db.tableExists("member_libraries") ||
        !db.tableExists("dashboard_member_tally") || !db.tableExists("dashboard_member_hour_tally")) {
        return figures;
    }
    const std::string today = formatDashboardDate(window.today);
    const std::string weekAhead = formatDashboardDate(window.today, 7);
    // The library's member links per plan from their tally: a few rows per plan, status and day.
    std::map<std::string, DashboardPlanFigures> plans;
    for (const auto& row : db.query(
             "SELECT plan_key, SUM(members) AS total, SUM(CASE WHEN status_key = 'active' THEN members ELSE 0 END) AS "
             "active, SUM(CASE WHEN status_key = 'inactive' THEN members ELSE 0 END) AS inactive, "
             "SUM(CASE WHEN expiry_known AND expiry_day < ?3 THEN members ELSE 0 END) AS expired, "
             "SUM(CASE WHEN expiry_known AND expiry_day BETWEEN ?3 AND ?4 THEN members ELSE 0 END) AS expiring "
             "FROM dashboard_member_tally WHERE tenant_id = ?1 AND library_id = ?2 GROUP BY plan_key",
             {scope.tenantId, scope.libraryId, today, weekAhead})) {
        auto& plan = plans[dashboardText(row["plan_key"])];
        plan.total += dashboardInteger(row["total"]);
        plan.active += dashboardInteger(row["active"]);
        plan.inactive += dashboardInteger(row["inactive"]);
        plan.expired += dashboardInteger(row["expired"]);
        plan.expiring += dashboardInteger(row["expiring"]);
    }
    // New members of the window: whole hours from their tally, the cut hours from the members.
    // Creation times are compared in the stored form (a blank between date and time reads as "T").
    {
        const auto cuts = dashboardCutHours({window.startUtc, window.endUtc});
        DashboardArgs args;
        const std::string tenant = args.add(scope.tenantId), library = args.add(scope.libraryId);
        const std::string created = "REPLACE(m.created_at, ' ', 'T')";
        const std::string whole = "SELECT hour AS t, members AS n FROM dashboard_member_hour_tally WHERE tenant_id = " +
                                  tenant + " AND library_id = " + library + " AND " + dashboardWholeHours("hour", cuts, args);
        const std::string cut = dashboardCutHourRows(
            "SELECT " + created + " AS t, 1 AS n FROM members m INNER JOIN member_libraries ml ON ml.member_id = m.id "
            "AND ml.tenant_id = " + tenant + " AND ml.library_id = " + library + " WHERE m.tenant_id = " + tenant,
            created, cuts, args);
        const auto value = db.queryValue("SELECT COALESCE(SUM(n), 0) FROM (" + whole + " UNION ALL " + cut +
                                             ") WHERE t >= " + args.add(window.startUtc) + " AND t < " +
                                             args.add(window.endUtc),
                                         args.params);
        figures.added = value ? dashboardInteger(value->toJson()) : 0;
    }
    // Placeholders a legacy migration made from circulation history are no members: their links
    // (few) are read and taken off.
    if (db.tableExists("legacy_migration_mappings")) {
        for (const auto& row : db.query(
                 "SELECT CASE WHEN typeof(m.membership_plan_id) = 'text' THEN m.membership_plan_id ELSE '' END AS "
                 "plan_key, COUNT(*) AS total, "
                 "SUM(LOWER(COALESCE(m.status, 'active')) = 'active') AS active, "
                 "SUM(LOWER(COALESCE(m.status, 'active')) = 'inactive') AS inactive, "
                 "SUM(REPLACE(m.created_at, ' ', 'T') >= ?3 AND REPLACE(m.created_at, ' ', 'T') < ?4) AS added, "
                 "SUM(SUBSTR(m.membership_expiry_date, 1, 10) < ?5) AS expired, "
                 "SUM(SUBSTR(m.membership_expiry_date, 1, 10) BETWEEN ?5 AND ?6) AS expiring "
                 "FROM member_libraries ml INNER JOIN members m ON m.id = ml.member_id AND m.tenant_id = ?1 "
                 "WHERE ml.tenant_id = ?1 AND ml.library_id = ?2 AND m.id IN (" + std::string(kDashboardRecoveredMembers) +
                     ") GROUP BY 1",
                 {scope.tenantId, scope.libraryId, window.startUtc, window.endUtc, today, weekAhead})) {
            auto& plan = plans[dashboardText(row["plan_key"])];
            plan.total -= dashboardInteger(row["total"]);
            plan.active -= dashboardInteger(row["active"]);
            plan.inactive -= dashboardInteger(row["inactive"]);
            plan.expired -= dashboardInteger(row["expired"]);
            plan.expiring -= dashboardInteger(row["expiring"]);
            figures.added -= dashboardInteger(row["added"]);
        }
    }
    // A plan without members is no group.
    for (auto it = plans.begin(); it != plans.end();) it = it->second.total > 0 ? std::next(it) : plans.erase(it);
    std::map<std::string, std::string> planNames;
    if (db.tableExists("membership_plans") && !plans.empty()) {
        sqlite::Params planIds;
        std::string marks;
        for (const auto& entry : plans) {
            planIds.emplace_back(entry.first);
            marks += marks.empty() ? "?" : ", ?";
        }
        for (const auto& row : db.query("SELECT id, name FROM membership_plans WHERE id IN (" + marks + ")", planIds)) {
            const std::string name = trim(dashboardText(row["name"]));
            if (!name.empty()) planNames.emplace(dashboardText(row["id"]), name);
        }
    }
    std::map<std::string, std::int64_t> byLabel;
    for (const auto& [planKey, plan] : plans) {
        figures.total += plan.total;
        figures.active += plan.active;
        figures.inactive += plan.inactive;
        figures.expired += plan.expired;
        figures.expiringSoon += plan.expiring;
        const auto name = planNames.find(planKey);
        byLabel[name == planNames.end() ? "Unassigned" : name->second] += plan.total;
    }
    std::vector<Json> distribution;
    for (const auto& [label, total] : byLabel) distribution.push_back(Json{{"label", label}, {"value", total}});
    // Largest first; equal counts by name, so the list does not change between loads.
    std::sort(distribution.begin(), distribution.end(), [](const Json& a, const Json& b) {
        const auto left = a["value"].get<std::int64_t>(), right = b["value"].get<std::int64_t>();
        return left != right ? left > right : a["label"].get<std::string>() < b["label"].get<std::string>();
    });
    if (distribution.size() > 6) distribution.resize(6);
    for (auto& entry : distribution) figures.distribution.push_back(std::move(entry));
    return figures;
}

EventFigures eventFigures(sqlite::Connection& db, const DashboardScope& scope, const DashboardWindow& window) {
    EventFigures figures;
    figures.buckets.resize(window.bucketStartsUtc.size());
    if (!db.tableExists("circulation_events") || !db.tableExists("dashboard_event_hour_tally")) return figures;
    // One pass over the window before and the chart buckets: boundaries previous start, start
    // (the first bucket's), the other bucket starts, end. Interval 0 is the window before.
    std::vector<std::string> boundaries{window.previousStartUtc, window.startUtc};
    for (std::size_t i = 1; i < window.bucketStartsUtc.size(); ++i) boundaries.push_back(window.bucketStartsUtc[i]);
    boundaries.push_back(window.endUtc);
    const auto cuts = dashboardCutHours(boundaries);
    DashboardArgs args;
    const std::string tenant = args.add(scope.tenantId), library = args.add(scope.libraryId);
    const std::string whole =
        "SELECT hour AS t, event_type AS type, events AS n FROM dashboard_event_hour_tally WHERE tenant_id = " + tenant +
        " AND library_id = " + library + " AND " + dashboardWholeHours("hour", cuts, args);
    const std::string cut = dashboardCutHourRows(
        "SELECT occurred_at AS t, LOWER(event_type) AS type, 1 AS n FROM circulation_events WHERE tenant_id = " +
            tenant + " AND library_id = " + library,
        "occurred_at", cuts, args);
    const std::string interval = dashboardBucketCase("t", boundaries, args);
    for (const auto& row : db.query("SELECT " + interval + " AS bucket, type, SUM(n) AS n FROM (" + whole +
                                        " UNION ALL " + cut + ") WHERE t >= " + args.add(boundaries.front()) +
                                        " AND t < " + args.add(boundaries.back()) + " GROUP BY bucket, type",
                                    args.params)) {
        const auto index = dashboardInteger(row["bucket"]);
        const std::string type = dashboardText(row["type"]);
        const std::int64_t count = dashboardInteger(row["n"]);
        if (count == 0) continue;
        if (index == 0) {
            figures.previous[type] += count;
            continue;
        }
        const auto bucket = static_cast<std::size_t>(index - 1);
        if (bucket < figures.buckets.size()) figures.buckets[bucket][type] += count;
        figures.current[type] += count;
    }
    return figures;
}

LoanFigures loanFigures(sqlite::Connection& db, const DashboardScope& scope, const std::string& nowUtc) {
    LoanFigures figures;
    if (!db.tableExists("circulation_transactions")) return figures;
    static const std::string loan = "LOWER(transaction_type) IN ('issue', 'renewal') AND " + collection::loanStatusOpen();
    const auto row = db.queryOne(
        "SELECT SUM(" + loan + ") AS borrowed, SUM(" + loan + " AND due_at < ?3) AS overdue, "
        "SUM(LOWER(transaction_type) = 'reservation') AS reservations FROM circulation_transactions "
        "WHERE tenant_id = ?1 AND library_id = ?2 AND closed_at IS NULL",
        {scope.tenantId, scope.libraryId, nowUtc});
    if (!row) return figures;
    figures.borrowed = dashboardInteger((*row)["borrowed"]);
    figures.overdue = dashboardInteger((*row)["overdue"]);
    figures.activeReservations = dashboardInteger((*row)["reservations"]);
    return figures;
}

Json accountsFigures(sqlite::Connection& db, const DashboardScope& scope, const DashboardWindow& window,
                     bool permitted) {
    const std::string currency = collection::circulationCurrencyCode(db, scope.tenantId);
    Json block{{"enabled", false}, {"currencyCode", currency}};
    if (!permitted || !db.tableExists("account_transactions")) return block;
    std::int64_t collected = 0, expense = 0, outstanding = 0;
    // Amounts of another currency cannot be added to these; only the organization's is summed.
    for (const auto& row : db.query(
             "SELECT direction, SUM(amount_minor) AS amount FROM account_transactions WHERE tenant_id = ? AND "
             "library_id = ? AND status = ? AND transaction_date >= ? AND transaction_date < ? AND "
             "UPPER(currency_code) = ? GROUP BY direction",
             {scope.tenantId, scope.libraryId, std::string(accounts::ledger_income::kPostedStatus), window.startDate,
              window.nextDate, currency})) {
        const std::string direction = dashboardText(row["direction"]);
        if (direction == accounts::ledger_income::kIncomeDirection) collected += dashboardInteger(row["amount"]);
        if (direction == accounts::ledger_income::kExpenseDirection) expense += dashboardInteger(row["amount"]);
    }
    if (db.tableExists("account_invoices")) {
        const auto value = db.queryValue(
            "SELECT COALESCE(SUM(balance_minor), 0) FROM account_invoices WHERE tenant_id = ? AND library_id = ? AND "
            "status NOT IN ('paid', 'cancelled') AND invoice_date >= ? AND invoice_date < ? AND UPPER(currency_code) = ?",
            {scope.tenantId, scope.libraryId, window.startDate, window.nextDate, currency});
        outstanding = value ? dashboardInteger(value->toJson()) : 0;
    }
    block["enabled"] = collected + expense + outstanding > 0;
    block["collectedMinor"] = collected;
    block["expenseMinor"] = expense;
    block["outstandingMinor"] = outstanding;
    return block;
}

}  // namespace shelvora::dashboard
