#include "core/database/sqlite/modules/collection_items/circulation_event_counts.h"

#include "core/database/sqlite/modules/collection_items/circulation_desk_queries.h"

namespace shelvora::collection {

namespace {

// A row with a missing key can never match the history's conditions: it is left out rather than
// refused, so no event write ever fails here.
constexpr const char* kCountedNew = "NEW.tenant_id IS NOT NULL AND NEW.library_id IS NOT NULL AND NEW.event_type IS NOT NULL";
constexpr const char* kCountedOld = "OLD.tenant_id IS NOT NULL AND OLD.library_id IS NOT NULL AND OLD.event_type IS NOT NULL";

std::string eventCountStep(const char* row, int change) {
    return std::string("INSERT INTO circulation_event_counts (tenant_id, library_id, event_type, total) SELECT ") +
           row + ".tenant_id, " + row + ".library_id, " + row + ".event_type, " + std::to_string(change) + " WHERE " +
           (std::string(row) == "NEW" ? kCountedNew : kCountedOld) +
           " ON CONFLICT (tenant_id, library_id, event_type) DO UPDATE SET total = total + excluded.total;";
}

}  // namespace

void ensureCirculationEventCounts(sqlite::Connection& db) {
    if (!db.tableExists("circulation_event_counts")) {
        db.execute(
            "CREATE TABLE circulation_event_counts (tenant_id TEXT NOT NULL, library_id TEXT NOT NULL, "
            "event_type TEXT NOT NULL, total INTEGER NOT NULL, PRIMARY KEY (tenant_id, library_id, event_type)) "
            "WITHOUT ROWID");
        db.execute(std::string("INSERT INTO circulation_event_counts (tenant_id, library_id, event_type, total) "
                               "SELECT tenant_id, library_id, event_type, COUNT(*) FROM circulation_events WHERE ") +
                   "tenant_id IS NOT NULL AND library_id IS NOT NULL AND event_type IS NOT NULL "
                   "GROUP BY tenant_id, library_id, event_type");
    }
    db.execute("CREATE TRIGGER IF NOT EXISTS circulation_event_counts_insert AFTER INSERT ON circulation_events BEGIN " +
               eventCountStep("NEW", 1) + " END");
    db.execute("CREATE TRIGGER IF NOT EXISTS circulation_event_counts_delete AFTER DELETE ON circulation_events BEGIN " +
               eventCountStep("OLD", -1) + " END");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS circulation_event_counts_update AFTER UPDATE OF tenant_id, library_id, "
        "event_type ON circulation_events BEGIN " +
        eventCountStep("OLD", -1) + " " + eventCountStep("NEW", 1) + " END");
}

long long countCirculationEventsByKind(const SqliteDatabase& database, sqlite::Connection& db,
                                       const std::string& tenantId, const std::optional<std::string>& libraryId,
                                       const std::optional<std::string>& eventType) {
    std::string where = " WHERE tenant_id = ?";
    sqlite::Params params{tenantId};
    if (libraryId) {
        where += " AND library_id = ?";
        params.emplace_back(*libraryId);
    }
    if (eventType) {
        where += " AND event_type = ?";
        params.emplace_back(*eventType);
    }
    addActorLibraryScope(database, "library_id", where, params);
    return countCirculationRows(db, "SELECT COALESCE(SUM(total), 0) AS n FROM circulation_event_counts" + where,
                                params);
}

}  // namespace shelvora::collection
