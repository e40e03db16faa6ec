#include "core/database/sqlite/modules/collection_items/circulation_desk_indexes.h"
#include "core/database/sqlite/modules/collection_items/circulation_event_counts.h"
#include "core/database/sqlite/modules/collection_items/collection_schema_internal.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/import_error_flag.h"
#include "core/database/sqlite/modules/collection_items/import_item_payloads.h"

// The local circulation engine's tables and the import engine's job tables, with the repair of
// open loan keys and the events made from transactions that have none.
namespace shelvora::collection::schema {

namespace {

constexpr std::string_view kCircImportId = "id TEXT PRIMARY KEY";

// A transaction is open while closed_at is empty.
constexpr const char* kCircImportOpen = "(t.closed_at IS NULL OR t.closed_at = '')";
// An open issue or renewal that holds its copy.
constexpr const char* kCircImportOpenLoan =
    "(t.closed_at IS NULL OR t.closed_at = '') AND LOWER(t.transaction_type) IN ('issue', 'renewal') "
    "AND LOWER(t.status) IN ('issued', 'renewed', 'active', 'open')";
// The key of the one open loan of a copy; a missing part counts as empty text.
constexpr const char* kCircImportActiveCopyKey =
    "COALESCE(t.tenant_id, '') || ':' || COALESCE(t.library_id, '') || ':' || COALESCE(t.copy_id, '')";

// The first transaction of the chain: from valid metadata, else the transaction itself.
constexpr const char* kCircImportRootTransaction =
    "CASE WHEN json_valid(t.metadata_json) THEN COALESCE(json_extract(t.metadata_json, '$.root_transaction_id'), "
    "json_extract(t.metadata_json, '$.renewed_from_transaction_id'), t.id) ELSE t.id END";

// Events are made before the transactions' own copy uuids are filled (step 15(d)); they take the
// value that step will give, since nothing fills an event's copy uuid later.
constexpr const char* kCircImportEventCopyUuid =
    "COALESCE(NULLIF(t.copy_uuid, ''), (SELECT NULLIF(c.copy_uuid, '') FROM copies c WHERE c.id = t.copy_id), "
    "t.copy_id)";

void circImportEnsureTransactionsTable(sqlite::Connection& db) {
    createTable(db, {"circulation_transactions", kCircImportId,
                     {
                         {"circulation_transaction_uuid", "TEXT", "UNIQUE"},
                         {"tenant_id", "TEXT", "NOT NULL"},
                         {"library_id", "TEXT", "NOT NULL"},
                         {"copy_id", "TEXT", "NOT NULL"},
                         {"copy_uuid", "TEXT"},
                         {"library_catalog_id", "TEXT"},
                         {"member_id", "TEXT"},
                         {"transaction_type", "TEXT", "NOT NULL"},
                         {"status", "TEXT", "NOT NULL"},
                         {"active_copy_lookup_key", "TEXT"},
                         {"opened_at", "TEXT"},
                         {"due_at", "TEXT"},
                         {"closed_at", "TEXT"},
                         {"metadata_json", "TEXT"},
                         {"created_by", "TEXT"},
                         {"updated_by", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});
    fillUuid(db, "circulation_transactions", "circulation_transaction_uuid");
    createIndexes(db, "circulation_transactions",
                  {{"idx_circulation_transactions_uuid", "circulation_transaction_uuid", true}});

    db.execute(
        "UPDATE circulation_transactions SET active_copy_lookup_key = NULL, updated_at = ? "
        "WHERE LOWER(transaction_type) = 'reservation' AND active_copy_lookup_key IS NOT NULL",
        {utcNow()});
    // Only the first open loan of a copy gets the key; a key that another row already holds is not
    // written again, since with the unique index in place that would fail the step.
    db.execute(std::string("UPDATE circulation_transactions AS t SET active_copy_lookup_key = ") + kCircImportActiveCopyKey +
               " WHERE " + kCircImportOpenLoan +
               " AND (t.active_copy_lookup_key IS NULL OR t.active_copy_lookup_key = '') "
               "AND NOT EXISTS (SELECT 1 FROM circulation_transactions o WHERE "
               "(o.closed_at IS NULL OR o.closed_at = '') AND LOWER(o.transaction_type) IN ('issue', 'renewal') "
               "AND LOWER(o.status) IN ('issued', 'renewed', 'active', 'open') "
               "AND COALESCE(o.tenant_id, '') = COALESCE(t.tenant_id, '') "
               "AND COALESCE(o.library_id, '') = COALESCE(t.library_id, '') "
               "AND COALESCE(o.copy_id, '') = COALESCE(t.copy_id, '') AND o.id < t.id) "
               "AND NOT EXISTS (SELECT 1 FROM circulation_transactions k WHERE k.active_copy_lookup_key = " +
               kCircImportActiveCopyKey + ")");

    // Only the indexes some lookup reads through: every loan written updates each of them, and a
    // large import builds each one again over the whole table.
    createIndexes(
        db, "circulation_transactions",
        {{"idx_circulation_transactions_active_copy_unique", "active_copy_lookup_key", true},
         {"idx_circulation_transactions_copy_status_lookup", "copy_id, status"},
         {"idx_circulation_transactions_copy_uuid_status_lookup", "copy_uuid, status"},
         {"idx_circulation_transactions_tenant_copy_active_lookup",
          "tenant_id, library_id, copy_id, closed_at, transaction_type, status"},
         {"idx_circulation_transactions_member_status_lookup", "member_id, status"},
         {"idx_circulation_transactions_tenant_member_opened_lookup", "tenant_id, member_id, opened_at"},
         {"idx_circulation_transactions_library_catalog_active_lookup",
          "library_catalog_id, closed_at, transaction_type, status"},
         {"idx_circulation_transactions_tenant_library_catalog_active_lookup",
          "tenant_id, library_id, library_catalog_id, closed_at, transaction_type, status"},
         {"idx_circulation_transactions_opened_lookup", "tenant_id, library_id, opened_at"},
         {"idx_circulation_transactions_due_lookup", "tenant_id, library_id, due_at"}});
}

// One legacy event per transaction and mapped type. INSERT OR IGNORE skips a row that breaks a
// unique key or a required column; the NOT EXISTS keeps a second run from adding anything.
void circImportInsertLegacyEvents(sqlite::Connection& db, const std::string& idPrefix, const std::string& legacyKey,
                        const std::string& eventType, const std::string& occurredAt, const std::string& dueBefore,
                        const std::string& dueAfter, const std::string& performedBy, const std::string& condition) {
    db.execute(
        "INSERT OR IGNORE INTO circulation_events (id, event_uuid, tenant_id, library_id, root_transaction_id, "
        "transaction_id, copy_id, copy_uuid, library_catalog_id, member_id, event_type, status, occurred_at, "
        "due_before, due_after, metadata_json, performed_by, source, legacy_event_key, created_at, updated_at) "
        "SELECT '" + idPrefix + "' || t.id, '" + idPrefix + "' || t.id, t.tenant_id, t.library_id, " +
        kCircImportRootTransaction + ", t.id, t.copy_id, " + kCircImportEventCopyUuid + ", t.library_catalog_id, t.member_id, " + eventType +
        ", t.status, " + occurredAt + ", " + dueBefore + ", " + dueAfter + ", t.metadata_json, " + performedBy +
        ", 'legacy_backfill', " + legacyKey + ", " + occurredAt + ", " + occurredAt +
        " FROM circulation_transactions t WHERE " + condition +
        " AND NOT EXISTS (SELECT 1 FROM circulation_events e WHERE e.transaction_id = t.id AND e.event_type = " +
        eventType + ")");
}

void circImportEnsureEventsTable(sqlite::Connection& db) {
    createTable(db, {"circulation_events", kCircImportId,
                     {
                         {"event_uuid", "TEXT", "NOT NULL UNIQUE"},
                         {"tenant_id", "TEXT", "NOT NULL"},
                         {"library_id", "TEXT", "NOT NULL"},
                         {"root_transaction_id", "TEXT"},
                         {"transaction_id", "TEXT"},
                         {"previous_event_id", "TEXT"},
                         {"copy_id", "TEXT"},
                         {"copy_uuid", "TEXT"},
                         {"library_catalog_id", "TEXT"},
                         {"member_id", "TEXT"},
                         {"event_type", "TEXT", "NOT NULL"},
                         {"status", "TEXT"},
                         {"occurred_at", "TEXT", "NOT NULL"},
                         {"due_before", "TEXT"},
                         {"due_after", "TEXT"},
                         {"metadata_json", "TEXT"},
                         {"performed_by", "TEXT"},
                         {"source", "TEXT DEFAULT 'shelvora'"},
                         {"legacy_event_key", "TEXT", "UNIQUE"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     },
                     false});
    createIndexes(db, "circulation_events",
                  {{"idx_circulation_events_uuid", "event_uuid", true},
                   {"idx_circulation_events_legacy_key", "legacy_event_key", true},
                   {"idx_circulation_events_library_timeline", "tenant_id, library_id, occurred_at"},
                   {"idx_circulation_events_type_timeline", "tenant_id, event_type, library_id, occurred_at"},
                   {"idx_circulation_events_member_timeline", "tenant_id, member_id, occurred_at"},
                   {"idx_circulation_events_copy_timeline", "tenant_id, copy_id, occurred_at"},
                   {"idx_circulation_events_root_timeline", "root_transaction_id, occurred_at"},
                   {"idx_circulation_events_transaction_type", "transaction_id, event_type"}});

    // Older rows get their history once; after that every write records its own events, so a
    // second pass could only duplicate them.
    if (circulationEventBackfillDone(db)) {
        ensureCirculationEventCounts(db);
        return;
    }
    const std::string opening = "COALESCE(t.opened_at, t.created_at)";
    circImportInsertLegacyEvents(db, "legacy:open:", "'open:' || t.id",
                       "(CASE LOWER(t.transaction_type) WHEN 'renewal' THEN 'renew' WHEN 'reservation' THEN 'reserve' "
                       "ELSE LOWER(t.transaction_type) END)",
                       opening, "NULL", "t.due_at", "t.created_by", opening + " IS NOT NULL");

    const std::string closed = std::string("NOT ") + kCircImportOpen;
    circImportInsertLegacyEvents(
        db, "legacy:return:", "'close:' || t.id || ':' || LOWER(t.status)",
        "(CASE LOWER(t.status) WHEN 'returned' THEN 'return' WHEN 'paid' THEN 'fine_payment' "
        "WHEN 'cancelled' THEN 'cancel' WHEN 'expired' THEN 'expire' WHEN 'fulfilled' THEN 'reservation_fulfilled' "
        "WHEN 'ready_for_pickup' THEN 'reservation_ready' END)",
        "COALESCE(NULLIF(t.closed_at, ''), t.updated_at)", "(CASE WHEN " + closed + " THEN t.due_at END)",
        std::string("(CASE WHEN ") + kCircImportOpen + " THEN t.due_at END)", "t.updated_by",
        "((" + closed + " AND LOWER(t.status) IN ('returned', 'paid', 'cancelled', 'expired', 'fulfilled')) OR (" +
            kCircImportOpen + " AND LOWER(t.status) = 'ready_for_pickup'))");
    markCirculationEventBackfillDone(db);
    ensureCirculationEventCounts(db);
}

void circImportEnsureBorrowingRulesTable(sqlite::Connection& db) {
    createTable(db, {"circulation_borrowing_rules", kCircImportId,
                     {
                         {"tenant_id", "TEXT", "NOT NULL"},
                         {"library_id", "TEXT"},
                         {"name", "TEXT", "NOT NULL"},
                         {"status", "TEXT DEFAULT 'active'"},
                         {"priority", "INTEGER DEFAULT 10"},
                         {"conditions_json", "TEXT"},
                         {"access_rules_json", "TEXT"},
                         {"borrowing_rules_json", "TEXT"},
                         {"renewal_rules_json", "TEXT"},
                         {"reservation_rules_json", "TEXT"},
                         {"fine_rules_json", "TEXT"},
                         {"rental_rules_json", "TEXT"},
                         {"deposit_rules_json", "TEXT"},
                         {"description", "TEXT"},
                         {"is_system_default", "INTEGER DEFAULT 0"},
                         {"created_by", "TEXT"},
                         {"updated_by", "TEXT"},
                         {"deleted_at", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});
    createIndexes(db, "circulation_borrowing_rules",
                  {{"idx_circulation_borrowing_rules_tenant_status_priority", "tenant_id, status, priority"},
                   {"idx_circulation_borrowing_rules_library_status_priority",
                    "tenant_id, library_id, status, priority"}});
}

}  // namespace

void ensureCirculationTables(sqlite::Connection& db) {
    circImportEnsureTransactionsTable(db);
    circImportEnsureEventsTable(db);
    circImportEnsureBorrowingRulesTable(db);
}

void fillCirculationCopyUuids(sqlite::Connection& db) {
    db.execute(
        "UPDATE circulation_transactions SET copy_uuid = COALESCE((SELECT NULLIF(c.copy_uuid, '') FROM copies c "
        "WHERE c.id = circulation_transactions.copy_id), copy_id) WHERE copy_uuid IS NULL OR copy_uuid = ''");
}

void ensureImportJobTables(sqlite::Connection& db) {
    createTable(db, {"collection_import_jobs", kCircImportId,
                     {
                         {"tenant_id", "TEXT", "NOT NULL"},
                         {"mode", "TEXT DEFAULT 'create'"},
                         {"dry_run", "INTEGER DEFAULT 0"},
                         {"status", "TEXT DEFAULT 'draft'"},
                         {"phase", "TEXT DEFAULT 'uploading'"},
                         {"expected_total", "INTEGER"},
                         {"processed_count", "INTEGER DEFAULT 0"},
                         {"success_count", "INTEGER DEFAULT 0"},
                         {"duplicate_count", "INTEGER DEFAULT 0"},
                         {"failed_count", "INTEGER DEFAULT 0"},
                         {"idempotency_key", "TEXT"},
                         {"target_library_ids_json", "TEXT"},
                         {"summary_json", "TEXT"},
                         {"created_by", "TEXT"},
                         {"updated_by", "TEXT"},
                         {"started_at", "TEXT"},
                         {"completed_at", "TEXT"},
                         {"cancel_requested_at", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});
    createIndexes(db, "collection_import_jobs",
                  {{"idx_collection_import_jobs_status_lookup", "tenant_id, status, phase"},
                   {"idx_collection_import_jobs_created_lookup", "tenant_id, created_at"},
                   {"idx_collection_import_jobs_idempotency_unique", "tenant_id, idempotency_key", true,
                    "idempotency_key IS NOT NULL AND idempotency_key <> ''"}});

    createTable(db, {"collection_import_job_items", kCircImportId,
                     {
                         {"tenant_id", "TEXT", "NOT NULL"},
                         {"collection_import_job_id", "TEXT", "NOT NULL"},
                         {"row_number", "INTEGER", "NOT NULL"},
                         {"status", "TEXT DEFAULT 'pending'"},
                         {"processing_token", "TEXT"},
                         {"result_json", "TEXT"},
                         {"error_message", "TEXT"},
                         {"attempts", "INTEGER DEFAULT 0"},
                         {"processed_at", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});
    ensureImportItemPayloads(db);
    createIndexes(db, "collection_import_job_items",
                  {{"idx_collection_import_items_job_status_lookup", "collection_import_job_id, status, row_number"},
                   {"idx_collection_import_items_processing_lookup", "collection_import_job_id, processing_token"},
                   {"idx_collection_import_items_job_row_lookup", "collection_import_job_id, row_number"}});
    ensureImportErrorFlag(db);
}

}  // namespace shelvora::collection::schema
