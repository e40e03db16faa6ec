#include "core/database/sqlite/modules/collection_items/circulation_event_counts.h"

#include <cstdint>
#include <variant>

#include "core/database/sqlite/modules/collection_items/circulation_desk_queries.h"

namespace shelvora::collection {

namespace {

// A row with a missing key can never match the history's conditions: it is left out rather than
// refused, so no event write ever fails here.
constexpr const char* kCountedNew = "NEW.tenant_id IS NOT NULL AND NEW.library_id IS NOT NULL AND NEW.event_type IS NOT NULL";
constexpr const char* kCountedOld = "OLD.tenant_id IS NOT NULL AND OLD.library_id IS NOT NULL AND OLD.event_type IS NOT NULL";

// A row's change to a count that may be there already.
const std::string kAddedToCount =
    " ON CONFLICT (tenant_id, library_id, event_type) DO UPDATE SET total = total + excluded.total";

std::string eventCountStep(const char* row, int change) {
    return std::string("INSERT INTO circulation_event_counts (tenant_id, library_id, event_type, total) SELECT ") +
           row + ".tenant_id, " + row + ".library_id, " + row + ".event_type, " + std::to_string(change) + " WHERE " +
           (std::string(row) == "NEW" ? kCountedNew : kCountedOld) +
           kAddedToCount + ";";
}

// Adds the events that meet `condition` to the counts, one statement for them all.
std::string countsOfEvents(const std::string& condition) {
    return "INSERT INTO circulation_event_counts (tenant_id, library_id, event_type, total) SELECT tenant_id, "
           "library_id, event_type, COUNT(*) FROM circulation_events WHERE (" + condition +
           ") AND tenant_id IS NOT NULL AND library_id IS NOT NULL AND event_type IS NOT NULL "
           "GROUP BY tenant_id, library_id, event_type" + kAddedToCount;
}

constexpr std::size_t kMostTallies = 64;

}  // namespace

void ensureCirculationEventCounts(sqlite::Connection& db) {
    if (!db.tableExists("circulation_event_counts")) {
        db.execute(
            "CREATE TABLE circulation_event_counts (tenant_id TEXT NOT NULL, library_id TEXT NOT NULL, "
            "event_type TEXT NOT NULL, total INTEGER NOT NULL, PRIMARY KEY (tenant_id, library_id, event_type)) "
            "WITHOUT ROWID");
        db.execute(countsOfEvents("1"));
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

CirculationEventCountsDeferral::CirculationEventCountsDeferral(sqlite::Connection& db, bool noted)
    : _db(db), _noted(noted) {
    if (!db.inTransaction() || !db.tableExists("circulation_event_counts")) return;
    const auto trigger = db.queryValue("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?",
                                       {std::string("circulation_event_counts_insert")});
    const auto* text = trigger ? std::get_if<std::string>(&trigger->storage()) : nullptr;
    const auto last = db.queryValue("SELECT MAX(rowid) FROM circulation_events");
    const auto* rowid = last ? std::get_if<std::int64_t>(&last->storage()) : nullptr;
    // Past the largest rowid the engine picks new ones at random: those could not be told apart.
    if (text == nullptr || (rowid != nullptr && *rowid == INT64_MAX)) return;
    _lastRowid = rowid != nullptr ? *rowid : 0;
    _trigger = *text;
    db.execute("DROP TRIGGER circulation_event_counts_insert");
}

CirculationEventCountsDeferral::~CirculationEventCountsDeferral() {
    if (_trigger.empty() || !_db.inTransaction()) return;
    try {
        finish();
    } catch (...) {
        // The caller is already failing; its rollback brings the trigger back.
    }
}

void CirculationEventCountsDeferral::finish() {
    if (_trigger.empty()) return;
    const std::string trigger = std::move(_trigger);
    _trigger.clear();
    if (_noted) {
        for (const auto& tally : _tallies) {
            _db.execute("INSERT INTO circulation_event_counts (tenant_id, library_id, event_type, total) "
                        "VALUES (?, ?, ?, ?)" + kAddedToCount,
                        {tally.tenantId, tally.libraryId, tally.eventType, tally.total});
        }
    } else {
        _db.execute(countsOfEvents("rowid > ?"), {_lastRowid});
    }
    _tallies.clear();
    _db.execute(trigger);
}

void CirculationEventCountsDeferral::added(const sqlite::Value& tenantId, const sqlite::Value& libraryId,
                                           const sqlite::Value& eventType) {
    if (!_noted || _trigger.empty()) return;
    // A missing key is never counted, as by the trigger.
    if (tenantId.isNull() || libraryId.isNull() || eventType.isNull()) return;
    const auto* tenant = std::get_if<std::string>(&tenantId.storage());
    const auto* library = std::get_if<std::string>(&libraryId.storage());
    const auto* type = std::get_if<std::string>(&eventType.storage());
    if (tenant == nullptr || library == nullptr || type == nullptr) {
        _noted = false;
        _tallies.clear();
        return;
    }
    for (auto& tally : _tallies) {
        if (tally.eventType == *type && tally.libraryId == *library && tally.tenantId == *tenant) {
            ++tally.total;
            return;
        }
    }
    // Many kinds are counted from the table instead of searched here for every event.
    if (_tallies.size() == kMostTallies) {
        _noted = false;
        _tallies.clear();
        return;
    }
    _tallies.push_back({*tenant, *library, *type, 1});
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
