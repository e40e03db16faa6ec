#include "core/database/sqlite/modules/collection_items/circulation_desk_indexes.h"

#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"

namespace shelvora::collection {

namespace {

constexpr const char* kBackfillMarker = "circulation_event_backfill_done";
constexpr const char* kReturnEventsMarker = "circulation_return_events_unified";

bool marked(sqlite::Connection& db, const char* key) {
    db.execute("CREATE TABLE IF NOT EXISTS app_settings (key TEXT PRIMARY KEY, value TEXT)");
    return db.queryOne("SELECT 1 FROM app_settings WHERE key = ? AND value IS NOT NULL", {key}).has_value();
}

void mark(sqlite::Connection& db, const char* key) {
    db.execute("INSERT OR REPLACE INTO app_settings (key, value) VALUES (?, '1')", {key});
}

}  // namespace

void ensureCirculationHeldLoanIndex(sqlite::Connection& db) {
    if (!db.tableExists("circulation_transactions")) return;
    db.execute(std::string("CREATE INDEX IF NOT EXISTS idx_circulation_held_loans ON circulation_transactions "
                           "(tenant_id, opened_at) WHERE ") + kIndexedHeldLoanStatus);
}

void ensureCirculationOpenLoanStatusIndex(sqlite::Connection& db) {
    if (!db.tableExists("circulation_transactions")) return;
    // Holds what the summary's loan counts test (the status beside the due time), so each counts
    // from the index alone rather than reading every open loan's row.
    db.execute(std::string("CREATE INDEX IF NOT EXISTS idx_circulation_open_loans_status ON circulation_transactions "
                           "(tenant_id, library_id, due_at, status, closed_at, transaction_type) WHERE ") +
               kIndexedOpenLoan);
}

void ensureCirculationDeskIndexes(sqlite::Connection& db) {
    const std::string openLoan = std::string(" WHERE ") + kIndexedOpenLoan;
    db.execute("CREATE INDEX IF NOT EXISTS idx_circulation_open_loans_due ON circulation_transactions "
               "(tenant_id, library_id, due_at)" + openLoan);
    db.execute("CREATE INDEX IF NOT EXISTS idx_circulation_open_loans_opened ON circulation_transactions "
               "(tenant_id, opened_at)" + openLoan);
    db.execute("CREATE INDEX IF NOT EXISTS idx_circulation_open_reference_loans ON circulation_transactions "
               "(tenant_id, library_id, due_at)" + openLoan + " AND " + kIndexedReferenceLoan);
    const std::string scheduledLoan = std::string(" WHERE ") + kIndexedScheduledLoan;
    db.execute("CREATE INDEX IF NOT EXISTS idx_circulation_scheduled_loans_due ON circulation_transactions "
               "(tenant_id, due_at)" + scheduledLoan);
    db.execute("CREATE INDEX IF NOT EXISTS idx_circulation_scheduled_loans_opened ON circulation_transactions "
               "(tenant_id, opened_at)" + scheduledLoan);
    // The notification pass's candidates (id and due time) from this index alone.
    db.execute("CREATE INDEX IF NOT EXISTS idx_circulation_scheduled_loan_candidates ON circulation_transactions "
               "(tenant_id, due_at, id, member_id, status, closed_at, transaction_type)" + scheduledLoan);
    db.execute(std::string("CREATE INDEX IF NOT EXISTS idx_circulation_open_reservations ON circulation_transactions "
                           "(tenant_id, library_id, status) WHERE ") + kIndexedOpenReservation);
    db.execute(std::string("CREATE INDEX IF NOT EXISTS idx_circulation_ready_pickups ON circulation_transactions "
                           "(tenant_id, due_at) WHERE ") + kIndexedReadyPickup);
    ensureCirculationHeldLoanIndex(db);
    ensureCirculationOpenLoanStatusIndex(db);
    db.execute(std::string("CREATE INDEX IF NOT EXISTS idx_circulation_tenant_activity ON circulation_transactions "
                           "(tenant_id, ") + kIndexedActivityTime + ")");
    db.execute(std::string("CREATE INDEX IF NOT EXISTS idx_circulation_library_activity ON circulation_transactions "
                           "(tenant_id, library_id, ") + kIndexedActivityTime + ")");
    db.execute(std::string("CREATE INDEX IF NOT EXISTS idx_copies_lost_condition ON copies (tenant_id, library_id) "
                           "WHERE ") + kIndexedLostCopy);
    db.execute(std::string("CREATE INDEX IF NOT EXISTS idx_copies_damaged_condition ON copies (tenant_id, library_id) "
                           "WHERE ") + kIndexedDamagedCopy);
    db.execute("CREATE INDEX IF NOT EXISTS idx_library_catalogs_material_scope ON library_catalogs "
               "(tenant_id, material_type_key, library_id)");
}

void unifyCirculationReturnEvents(sqlite::Connection& db) {
    if (!db.tableExists("circulation_events") || marked(db, kReturnEventsMarker)) return;
    // The back-fill's "return" beside a resolution's own return event is the same return twice.
    db.execute(
        "DELETE FROM circulation_events WHERE event_type = 'return' AND source = 'legacy_backfill' "
        "AND EXISTS (SELECT 1 FROM circulation_events r WHERE r.transaction_id = circulation_events.transaction_id "
        "AND r.event_type LIKE 'return\\_%' ESCAPE '\\' AND r.event_type NOT IN ('return_damaged_resolved', "
        "'return_lost_resolved'))");
    db.execute("UPDATE circulation_events SET event_type = 'return' WHERE event_type LIKE 'return\\_ok\\_%' ESCAPE '\\'");
    db.execute("UPDATE circulation_events SET event_type = 'return_damaged_resolved' "
               "WHERE event_type LIKE 'return\\_damaged\\_%' ESCAPE '\\' AND event_type <> 'return_damaged_resolved'");
    db.execute("UPDATE circulation_events SET event_type = 'return_lost_resolved' "
               "WHERE event_type LIKE 'return\\_lost\\_%' ESCAPE '\\' AND event_type <> 'return_lost_resolved'");
    mark(db, kReturnEventsMarker);
}

bool circulationEventBackfillDone(sqlite::Connection& db) { return marked(db, kBackfillMarker); }

void markCirculationEventBackfillDone(sqlite::Connection& db) { mark(db, kBackfillMarker); }

}  // namespace shelvora::collection
