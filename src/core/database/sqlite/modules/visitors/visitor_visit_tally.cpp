#include "core/database/sqlite/modules/visitors/visitor_visit_tally.h"

#include <array>
#include <string_view>

namespace shelvora::visitors {
namespace {

// Bump the version when a trigger's text changes; the triggers are named by it.
constexpr std::array<std::string_view, 3> kVisitorTallyTriggers{
    "visitor_visit_tally_v1_insert", "visitor_visit_tally_v1_update", "visitor_visit_tally_v1_delete"};

// Adds `sign` to the key of `row` (NEW or OLD) when that row is live.
std::string visitorTallyStep(const std::string& row, const std::string& sign) {
    return "INSERT INTO visitor_visit_tally (tenant_id, library_id, visitor_type, purpose, visits) SELECT " + row +
           ".tenant_id, " + row + ".library_id, " + row + ".visitor_type, " + row + ".purpose, " + sign + " WHERE " +
           row + ".deleted_at IS NULL ON CONFLICT (tenant_id, library_id, visitor_type, purpose) DO UPDATE SET "
           "visits = visits + excluded.visits;";
}

}  // namespace

bool visitorVisitTallyReady(sqlite::Connection& db) {
    if (!db.tableExists("visitor_visit_tally")) return false;
    for (const auto name : kVisitorTallyTriggers) {
        if (!db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?", {std::string(name)})) {
            return false;
        }
    }
    return true;
}

void ensureVisitorVisitTally(sqlite::Connection& db) {
    if (!db.tableExists("visitor_visits") || visitorVisitTallyReady(db)) return;
    // The keys are NOT NULL in visitor_visits, so every live visit has exactly one tally row.
    db.execute(
        "CREATE TABLE IF NOT EXISTS visitor_visit_tally (tenant_id TEXT NOT NULL, library_id TEXT NOT NULL, "
        "visitor_type TEXT NOT NULL, purpose TEXT NOT NULL, visits INTEGER NOT NULL, "
        "PRIMARY KEY (tenant_id, library_id, visitor_type, purpose)) WITHOUT ROWID");
    for (const auto name : kVisitorTallyTriggers) db.execute("DROP TRIGGER IF EXISTS " + std::string(name));
    db.execute("CREATE TRIGGER visitor_visit_tally_v1_insert AFTER INSERT ON visitor_visits FOR EACH ROW BEGIN " +
               visitorTallyStep("NEW", "1") + " END");
    db.execute("CREATE TRIGGER visitor_visit_tally_v1_update AFTER UPDATE ON visitor_visits FOR EACH ROW WHEN "
               "OLD.tenant_id IS NOT NEW.tenant_id OR OLD.library_id IS NOT NEW.library_id OR OLD.visitor_type IS NOT "
               "NEW.visitor_type OR OLD.purpose IS NOT NEW.purpose OR (OLD.deleted_at IS NULL) <> "
               "(NEW.deleted_at IS NULL) BEGIN " +
               visitorTallyStep("OLD", "-1") + " " + visitorTallyStep("NEW", "1") + " END");
    db.execute("CREATE TRIGGER visitor_visit_tally_v1_delete AFTER DELETE ON visitor_visits FOR EACH ROW BEGIN " +
               visitorTallyStep("OLD", "-1") + " END");
    db.execute("DELETE FROM visitor_visit_tally");
    db.execute(
        "INSERT INTO visitor_visit_tally (tenant_id, library_id, visitor_type, purpose, visits) SELECT tenant_id, "
        "library_id, visitor_type, purpose, COUNT(*) FROM visitor_visits WHERE deleted_at IS NULL "
        "GROUP BY tenant_id, library_id, visitor_type, purpose");
}

std::optional<long long> talliedVisitorVisits(sqlite::Connection& db, const std::string& tenantId,
                                              const std::string& libraryId,
                                              const std::optional<std::string>& visitorType,
                                              const std::optional<std::string>& purpose) {
    if (!visitorVisitTallyReady(db)) return std::nullopt;
    std::string sql = "SELECT COALESCE(SUM(visits), 0) FROM visitor_visit_tally WHERE tenant_id = ? AND library_id = ?";
    sqlite::Params params{tenantId, libraryId};
    if (visitorType) {
        sql += " AND visitor_type = ?";
        params.emplace_back(*visitorType);
    }
    if (purpose) {
        sql += " AND purpose = ?";
        params.emplace_back(*purpose);
    }
    const auto value = db.queryValue(sql, params);
    return value ? value->toJson().get<long long>() : 0;
}

}  // namespace shelvora::visitors
