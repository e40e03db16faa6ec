#include "core/database/sqlite/modules/dashboard/dashboard_figures.h"

#include <algorithm>
#include <charconv>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/counted_copy_sql.h"
#include "core/database/sqlite/modules/dashboard/dashboard_period.h"
#include "core/utils/text.h"

namespace shelvora::dashboard {
namespace {

using Json = nlohmann::ordered_json;

// A live copy whose metadata mentions an arrival: the only copies that can be not-arrived
// placeholders. Their own partial index finds them, so the many ordinary copies are counted from
// indexes alone and the placeholders taken off.
constexpr const char* kDashboardMarkedCopy = "instr(lower(cp.copy_metadata_json), 'arrival') > 0";
const std::string kDashboardNoArrivalCopy =
    std::string(kDashboardMarkedCopy) + " AND " + std::string(collection::kIsNoArrivalCopySql);

// A member placeholder that a legacy migration made from circulation history alone.
constexpr const char* kDashboardRecoveredMembers =
    "SELECT lm.target_id FROM legacy_migration_mappings lm WHERE lm.tenant_id = ?1 AND lm.target_table = 'members' "
    "AND lm.outcome = 'preserved_with_fallback' AND lm.target_id IS NOT NULL AND json_valid(lm.metadata_json) AND "
    "json_type(lm.metadata_json, '$.recovered_from_circulation_history') = 'true'";

std::string dashboardText(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

void ensureDashboardIndexes(sqlite::Connection& db) {
    if (db.tableExists("copies")) {
        db.execute(
            "CREATE INDEX IF NOT EXISTS idx_copies_dashboard_created ON copies(tenant_id, library_id, created_at) "
            "WHERE deleted_at IS NULL");
        db.execute(
            "CREATE INDEX IF NOT EXISTS idx_copies_dashboard_holding ON copies(library_catalog_id, tenant_id, "
            "library_id) WHERE deleted_at IS NULL");
        db.execute(
            "CREATE INDEX IF NOT EXISTS idx_copies_dashboard_marked ON copies(tenant_id, library_id, created_at) "
            "WHERE deleted_at IS NULL AND instr(lower(copy_metadata_json), 'arrival') > 0");
    }
    if (db.tableExists("circulation_events")) {
        // Covers the window counts, so no event row is read.
        db.execute(
            "CREATE INDEX IF NOT EXISTS idx_circulation_events_dashboard ON circulation_events(tenant_id, library_id, "
            "occurred_at, event_type)");
    }
    if (db.tableExists("circulation_transactions")) {
        db.execute(
            "CREATE INDEX IF NOT EXISTS idx_circulation_transactions_dashboard_open ON circulation_transactions("
            "tenant_id, library_id, transaction_type, due_at) WHERE closed_at IS NULL");
    }
    if (db.tableExists("members")) {
        // Every member figure from the index alone, without reading the member rows.
        db.execute(
            "CREATE INDEX IF NOT EXISTS idx_members_dashboard ON members(id, tenant_id, membership_plan_id, status, "
            "membership_expiry_date, created_at)");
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
    // Live copies under the library's live catalogue rows, less the not-arrived placeholders among them.
    std::map<std::string, std::int64_t> copiesByKey;
    for (const auto& row : db.query(
             "SELECT COALESCE(lc.material_type_key, '') AS material_key, COUNT(*) AS copies FROM library_catalogs lc "
             "INNER JOIN copies cp ON cp.library_catalog_id = lc.id AND cp.deleted_at IS NULL AND cp.tenant_id = "
             "lc.tenant_id AND cp.library_id = lc.library_id WHERE lc.tenant_id = ? AND lc.library_id = ? AND "
             "lc.deleted_at IS NULL GROUP BY COALESCE(lc.material_type_key, '')",
             {scope.tenantId, scope.libraryId})) {
        copiesByKey[dashboardText(row["material_key"])] += dashboardInteger(row["copies"]);
    }
    for (const auto& row : db.query(
             "SELECT COALESCE(lc.material_type_key, '') AS material_key, COUNT(*) AS copies FROM copies cp INNER JOIN "
             "library_catalogs lc ON lc.id = cp.library_catalog_id AND lc.deleted_at IS NULL AND lc.tenant_id = "
             "cp.tenant_id AND lc.library_id = cp.library_id WHERE cp.tenant_id = ? AND cp.library_id = ? AND "
             "cp.deleted_at IS NULL AND " + kDashboardNoArrivalCopy + " GROUP BY COALESCE(lc.material_type_key, '')",
             {scope.tenantId, scope.libraryId})) {
        copiesByKey[dashboardText(row["material_key"])] -= dashboardInteger(row["copies"]);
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
    const sqlite::Params params{scope.tenantId, scope.libraryId, window.startUtc, window.endUtc};
    const std::string added =
        "SELECT COUNT(*) FROM copies cp WHERE cp.tenant_id = ? AND cp.library_id = ? AND cp.deleted_at IS NULL AND "
        "cp.created_at >= ? AND cp.created_at < ?";
    const auto all = db.queryValue(added, params);
    const auto placeholders = db.queryValue(added + " AND " + kDashboardNoArrivalCopy, params);
    return (all ? dashboardInteger(all->toJson()) : 0) - (placeholders ? dashboardInteger(placeholders->toJson()) : 0);
}

MemberFigures memberFigures(sqlite::Connection& db, const DashboardScope& scope, const DashboardWindow& window) {
    MemberFigures figures;
    if (!db.tableExists("members") || !db.tableExists("member_libraries")) return figures;
    const std::string today = formatDashboardDate(window.today);
    const std::string weekAhead = formatDashboardDate(window.today, 7);
    const std::string recovered = db.tableExists("legacy_migration_mappings")
                                      ? " AND m.id NOT IN (" + std::string(kDashboardRecoveredMembers) + ")"
                                      : std::string();
    // One pass over the library's members, grouped by plan; the totals are the groups' sums. The
    // few plan names are read afterwards instead of once per member. Creation times are compared
    // in the stored form (a blank between date and time reads as "T").
    const auto rows = db.query(
        "SELECT m.membership_plan_id AS plan_id, COUNT(*) AS total, "
        "SUM(LOWER(COALESCE(m.status, 'active')) = 'active') AS active, "
        "SUM(LOWER(COALESCE(m.status, 'active')) = 'inactive') AS inactive, "
        "SUM(REPLACE(m.created_at, ' ', 'T') >= ?3 AND REPLACE(m.created_at, ' ', 'T') < ?4) AS added, "
        "SUM(SUBSTR(m.membership_expiry_date, 1, 10) < ?5) AS expired, "
        "SUM(SUBSTR(m.membership_expiry_date, 1, 10) BETWEEN ?5 AND ?6) AS expiring "
        "FROM member_libraries ml INNER JOIN members m ON m.id = ml.member_id AND m.tenant_id = ?1 "
        "WHERE ml.tenant_id = ?1 AND ml.library_id = ?2" + recovered + " GROUP BY m.membership_plan_id",
        {scope.tenantId, scope.libraryId, window.startUtc, window.endUtc, today, weekAhead});
    std::map<std::string, std::string> planNames;
    if (db.tableExists("membership_plans") && !rows.empty()) {
        sqlite::Params planIds;
        std::string marks;
        for (const auto& row : rows) {
            planIds.emplace_back(dashboardText(row["plan_id"]));
            marks += marks.empty() ? "?" : ", ?";
        }
        for (const auto& row : db.query("SELECT id, name FROM membership_plans WHERE id IN (" + marks + ")", planIds)) {
            const std::string name = trim(dashboardText(row["name"]));
            if (!name.empty()) planNames.emplace(dashboardText(row["id"]), name);
        }
    }
    std::map<std::string, std::int64_t> byLabel;
    for (const auto& row : rows) {
        const std::int64_t total = dashboardInteger(row["total"]);
        figures.total += total;
        figures.active += dashboardInteger(row["active"]);
        figures.inactive += dashboardInteger(row["inactive"]);
        figures.added += dashboardInteger(row["added"]);
        figures.expired += dashboardInteger(row["expired"]);
        figures.expiringSoon += dashboardInteger(row["expiring"]);
        const auto name = planNames.find(dashboardText(row["plan_id"]));
        byLabel[name == planNames.end() ? "Unassigned" : name->second] += total;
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
    if (!db.tableExists("circulation_events")) return figures;
    // The bucket of an event by comparing its time with the bucket starts, as stored text.
    sqlite::Params params{scope.tenantId, scope.libraryId, window.startUtc, window.endUtc};
    std::string bucket = "CASE";
    for (std::size_t i = 1; i < window.bucketStartsUtc.size(); ++i) {
        params.emplace_back(window.bucketStartsUtc[i]);
        bucket += " WHEN occurred_at < ?" + std::to_string(params.size()) + " THEN " + std::to_string(i - 1);
    }
    bucket += " ELSE " + std::to_string(window.bucketStartsUtc.size() - 1) + " END";
    for (const auto& row : db.query(
             "SELECT " + bucket + " AS bucket, LOWER(event_type) AS type, COUNT(*) AS n FROM circulation_events "
             "WHERE tenant_id = ?1 AND library_id = ?2 AND "
             "occurred_at >= ?3 AND occurred_at < ?4 GROUP BY bucket, type",
             params)) {
        const auto index = static_cast<std::size_t>(dashboardInteger(row["bucket"]));
        const std::string type = dashboardText(row["type"]);
        const std::int64_t count = dashboardInteger(row["n"]);
        if (index < figures.buckets.size()) figures.buckets[index][type] += count;
        figures.current[type] += count;
    }
    for (const auto& row : db.query(
             "SELECT LOWER(event_type) AS type, COUNT(*) AS n FROM circulation_events "
             "WHERE tenant_id = ? AND library_id = ? AND occurred_at >= ? AND "
             "occurred_at < ? GROUP BY type",
             {scope.tenantId, scope.libraryId, window.previousStartUtc, window.startUtc})) {
        figures.previous[dashboardText(row["type"])] += dashboardInteger(row["n"]);
    }
    return figures;
}

LoanFigures loanFigures(sqlite::Connection& db, const DashboardScope& scope, const std::string& nowUtc) {
    LoanFigures figures;
    if (!db.tableExists("circulation_transactions")) return figures;
    const auto row = db.queryOne(
        "SELECT SUM(LOWER(transaction_type) IN ('issue', 'renewal')) AS borrowed, "
        "SUM(LOWER(transaction_type) IN ('issue', 'renewal') AND due_at < ?3) AS overdue, "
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
             "library_id = ? AND status = 'posted' AND transaction_date >= ? AND transaction_date < ? AND "
             "UPPER(currency_code) = ? GROUP BY direction",
             {scope.tenantId, scope.libraryId, window.startDate, window.nextDate, currency})) {
        const std::string direction = dashboardText(row["direction"]);
        if (direction == "income") collected += dashboardInteger(row["amount"]);
        if (direction == "expense") expense += dashboardInteger(row["amount"]);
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
