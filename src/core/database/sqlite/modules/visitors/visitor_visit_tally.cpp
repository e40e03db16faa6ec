#include "core/database/sqlite/modules/visitors/visitor_visit_tally.h"

#include <string_view>

#include "core/database/sqlite/kept_tally.h"

namespace shelvora::visitors {
namespace {

constexpr std::string_view kKeyType = "TEXT NOT NULL";

// The keys are NOT NULL in visitor_visits, so every live visit has exactly one tally row.
const sqlite::KeptTally& visitorTypeTally() {
    static const sqlite::KeptTally tally{"visitor_visits",
                                         "visitor_visit_tally",
                                         "visits",
                                         {{"tenant_id", "", kKeyType},
                                          {"library_id", "", kKeyType},
                                          {"visitor_type", "", kKeyType},
                                          {"purpose", "", kKeyType}},
                                         "{row}.deleted_at IS NULL",
                                         {"visitor_visit_tally_v1_insert", "visitor_visit_tally_v1_update",
                                          "visitor_visit_tally_v1_delete"}};
    return tally;
}

const sqlite::KeptTally& visitorMemberTally() {
    static const sqlite::KeptTally tally{
        "visitor_visits",
        "visitor_member_visit_tally",
        "visits",
        {{"tenant_id", "", kKeyType}, {"library_id", "", kKeyType}, {"member_id", "", kKeyType}},
        "{row}.deleted_at IS NULL AND {row}.member_id IS NOT NULL",
        {"visitor_member_visit_tally_v1_insert", "visitor_member_visit_tally_v1_update",
         "visitor_member_visit_tally_v1_delete"}};
    return tally;
}

}  // namespace

bool visitorVisitTallyReady(sqlite::Connection& db) { return sqlite::keptTallyReady(db, visitorTypeTally()); }

void ensureVisitorVisitTally(sqlite::Connection& db) { sqlite::ensureKeptTally(db, visitorTypeTally()); }

bool visitorMemberVisitTallyReady(sqlite::Connection& db) { return sqlite::keptTallyReady(db, visitorMemberTally()); }

void ensureVisitorMemberVisitTally(sqlite::Connection& db) { sqlite::ensureKeptTally(db, visitorMemberTally()); }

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
