#include "core/database/sqlite/modules/visitors/visitor_visit_tally.h"

#include <array>
#include <string_view>
#include <vector>

namespace shelvora::visitors {
namespace {

// One kept count of live visits: its table, the visit columns it counts by, which visits it
// counts (`counted` of a row, NEW or OLD) and the three triggers that keep it. Bump a trigger's
// version when its text changes.
struct VisitorTally {
    std::string_view table;
    std::vector<std::string_view> keys;
    std::string (*counted)(const std::string& row);
    std::array<std::string_view, 3> triggers;  // insert, update, delete
};

std::string liveVisit(const std::string& row) { return row + ".deleted_at IS NULL"; }
std::string liveMemberVisit(const std::string& row) {
    return row + ".deleted_at IS NULL AND " + row + ".member_id IS NOT NULL";
}

const VisitorTally& visitorTypeTally() {
    static const VisitorTally tally{"visitor_visit_tally",
                                    {"tenant_id", "library_id", "visitor_type", "purpose"},
                                    liveVisit,
                                    {"visitor_visit_tally_v1_insert", "visitor_visit_tally_v1_update",
                                     "visitor_visit_tally_v1_delete"}};
    return tally;
}

const VisitorTally& visitorMemberTally() {
    static const VisitorTally tally{"visitor_member_visit_tally",
                                    {"tenant_id", "library_id", "member_id"},
                                    liveMemberVisit,
                                    {"visitor_member_visit_tally_v1_insert", "visitor_member_visit_tally_v1_update",
                                     "visitor_member_visit_tally_v1_delete"}};
    return tally;
}

std::string visitorTallyKeys(const VisitorTally& tally, const std::string& row) {
    std::string keys;
    for (const auto key : tally.keys) keys += (keys.empty() ? "" : ", ") + (row.empty() ? "" : row + ".") + std::string(key);
    return keys;
}

// Adds `sign` to the key of `row` (NEW or OLD) when the tally counts that row.
std::string visitorTallyStep(const VisitorTally& tally, const std::string& row, const std::string& sign) {
    const std::string keys = visitorTallyKeys(tally, "");
    return "INSERT INTO " + std::string(tally.table) + " (" + keys + ", visits) SELECT " + visitorTallyKeys(tally, row) +
           ", " + sign + " WHERE " + tally.counted(row) + " ON CONFLICT (" + keys +
           ") DO UPDATE SET visits = visits + excluded.visits;";
}

bool visitorTallyReady(sqlite::Connection& db, const VisitorTally& tally) {
    if (!db.tableExists(std::string(tally.table))) return false;
    for (const auto name : tally.triggers) {
        if (!db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?", {std::string(name)})) {
            return false;
        }
    }
    return true;
}

void ensureVisitorTally(sqlite::Connection& db, const VisitorTally& tally, const std::string& keyColumns) {
    if (!db.tableExists("visitor_visits") || visitorTallyReady(db, tally)) return;
    const std::string table(tally.table);
    const std::string keys = visitorTallyKeys(tally, "");
    db.execute("CREATE TABLE IF NOT EXISTS " + table + " (" + keyColumns +
               ", visits INTEGER NOT NULL, PRIMARY KEY (" + keys + ")) WITHOUT ROWID");
    for (const auto name : tally.triggers) db.execute("DROP TRIGGER IF EXISTS " + std::string(name));
    std::string changed;
    for (const auto key : tally.keys) {
        changed += "OLD." + std::string(key) + " IS NOT NEW." + std::string(key) + " OR ";
    }
    changed += "(" + tally.counted("OLD") + ") <> (" + tally.counted("NEW") + ")";
    db.execute("CREATE TRIGGER " + std::string(tally.triggers[0]) + " AFTER INSERT ON visitor_visits FOR EACH ROW BEGIN " +
               visitorTallyStep(tally, "NEW", "1") + " END");
    db.execute("CREATE TRIGGER " + std::string(tally.triggers[1]) + " AFTER UPDATE ON visitor_visits FOR EACH ROW WHEN " +
               changed + " BEGIN " + visitorTallyStep(tally, "OLD", "-1") + " " + visitorTallyStep(tally, "NEW", "1") +
               " END");
    db.execute("CREATE TRIGGER " + std::string(tally.triggers[2]) + " AFTER DELETE ON visitor_visits FOR EACH ROW BEGIN " +
               visitorTallyStep(tally, "OLD", "-1") + " END");
    db.execute("DELETE FROM " + table);
    db.execute("INSERT INTO " + table + " (" + keys + ", visits) SELECT " + keys + ", COUNT(*) FROM visitor_visits v WHERE " +
               tally.counted("v") + " GROUP BY " + keys);
}

}  // namespace

bool visitorVisitTallyReady(sqlite::Connection& db) { return visitorTallyReady(db, visitorTypeTally()); }

void ensureVisitorVisitTally(sqlite::Connection& db) {
    // The keys are NOT NULL in visitor_visits, so every live visit has exactly one tally row.
    ensureVisitorTally(db, visitorTypeTally(),
                       "tenant_id TEXT NOT NULL, library_id TEXT NOT NULL, visitor_type TEXT NOT NULL, "
                       "purpose TEXT NOT NULL");
}

bool visitorMemberVisitTallyReady(sqlite::Connection& db) { return visitorTallyReady(db, visitorMemberTally()); }

void ensureVisitorMemberVisitTally(sqlite::Connection& db) {
    ensureVisitorTally(db, visitorMemberTally(),
                       "tenant_id TEXT NOT NULL, library_id TEXT NOT NULL, member_id TEXT NOT NULL");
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
