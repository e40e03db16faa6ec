#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/modules/collection_items/collection_schema_internal.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/copy_identifier_probe.h"
#include "core/database/sqlite/sqlite_index_statistics.h"

// Copies with their identifier history, events and relations, and the fixes that keep their
// links and open keys consistent with the unique indexes.
namespace shelvora::collection::schema {

namespace {

constexpr std::string_view kId = "id TEXT PRIMARY KEY";

// "Unless already set": a missing or empty value is replaced.
constexpr const char* kDemoteIdentifier =
    "is_current = 0, current_lookup_key = NULL, "
    "removed_at = CASE WHEN removed_at IS NULL OR removed_at = '' THEN ?1 ELSE removed_at END, "
    "reason = CASE WHEN reason IS NULL OR reason = '' THEN ?2 ELSE reason END, updated_at = ?1";

// The key a row should carry after the step: a current row keeps the key it has, else gets its
// normalised value; a row that is not current has none.
constexpr const char* kIntendedIdentifierKey =
    "CASE WHEN is_current = 1 AND removed_at IS NULL THEN COALESCE(current_lookup_key, normalized_value) END";

// The copy's copy_uuid, else the row's copy_id (the copy is missing or has none).
std::string copyUuidFill(std::string_view table, std::string_view uuidColumn, std::string_view idColumn) {
    const std::string t(table), uuid(uuidColumn), id(idColumn);
    return "UPDATE " + t + " SET " + uuid + " = COALESCE((SELECT NULLIF(c.copy_uuid, '') FROM copies c WHERE c.id = " +
           t + "." + id + "), " + id + ") WHERE " + uuid + " IS NULL OR " + uuid + " = ''";
}

// Without statistics a new index looks more selective than the measured ones and the planner
// would take the register's ordered page from it.
void createCopyIndexWithStatistics(sqlite::Connection& db, const std::string& name, const std::string& definition) {
    sqlite::createIndexWithStatistics(db, name, definition);
}

void ensureCopiesTable(sqlite::Connection& db) {
    createTable(db, {"copies", kId,
                     {
                         {"copy_uuid", "TEXT", "UNIQUE"},
                         // Rows of an older table without it belong to the local organization.
                         {"tenant_id", "TEXT", "NOT NULL", "TEXT NOT NULL DEFAULT 'local-organization'"},
                         {"library_id", "TEXT", "NOT NULL"},
                         {"library_catalog_id", "TEXT", "NOT NULL"},
                         {"accession_number", "TEXT"},
                         {"barcode", "TEXT"},
                         {"qr_code", "TEXT"},
                         {"rfid_uid", "TEXT"},
                         {"shelf_location", "TEXT"},
                         {"status", "TEXT DEFAULT 'Available'"},
                         {"copy_metadata_json", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                         {"deleted_at", "TEXT"},
                         {"created_by", "TEXT"},
                         {"updated_by", "TEXT"},
                         {"deleted_by", "TEXT"},
                     }});
    // Identifier uniqueness lives in copy_identifiers: older unique indexes of these names go. The
    // plain ones stay, so a schema run neither rebuilds them nor loses their statistics.
    for (const auto* name : {"idx_copies_library_accession", "idx_copies_library_barcode", "idx_copies_library_qr",
                             "idx_copies_library_rfid"}) {
        if (db.queryValue("SELECT 1 FROM pragma_index_list('copies') WHERE name = ? AND \"unique\" = 1", {name})) {
            dropIndex(db, name);
        }
    }
    createIndexes(db, "copies",
                  {{"idx_copies_library_accession", "tenant_id, library_id, accession_number"},
                   {"idx_copies_library_barcode", "tenant_id, library_id, barcode"},
                   {"idx_copies_library_qr", "tenant_id, library_id, qr_code"},
                   {"idx_copies_library_rfid", "tenant_id, library_id, rfid_uid"},
                   {"idx_copies_library_catalog_active_lookup", "library_catalog_id, deleted_at"},
                   {"idx_copies_tenant_library_active_lookup", "tenant_id, library_id, deleted_at"}});
    // The identifier checks probe live copies by column comparison key; these serve each probe.
    for (const auto column : {"accession_number", "barcode", "qr_code", "rfid_uid"}) {
        db.execute("CREATE INDEX IF NOT EXISTS idx_copies_library_" + std::string(column) +
                   "_key ON copies(tenant_id, library_id, " + copyIdentifierColumnKey(column) +
                   ") WHERE deleted_at IS NULL");
    }
    // The gap search reads a library's live accession numbers from this index alone (deleted_at is
    // a column too, so that a query naming it is still served without the table).
    createCopyIndexWithStatistics(db, "idx_copies_library_live_accession",
                                  "copies(tenant_id, library_id, accession_number, deleted_at) WHERE deleted_at IS NULL");
    // The register's default order (accession number regardless of letter case, then id), with the
    // holding key and deleted_at, so a library's page at any depth is walked on this index alone.
    // Only numbered copies are in it: a query must name "accession_number <> ''" to use it, which
    // keeps the identifier checks on their own key indexes.
    createCopyIndexWithStatistics(db, "idx_copies_register_order",
                                  "copies(tenant_id, library_id, accession_number COLLATE NOCASE, id, "
                                  "library_catalog_id, deleted_at) WHERE deleted_at IS NULL AND "
                                  "accession_number <> ''");
    fillUuid(db, "copies", "copy_uuid");
    db.execute(
        "UPDATE copies SET library_id = (SELECT lc.library_id FROM library_catalogs lc WHERE lc.id = "
        "copies.library_catalog_id) "
        "WHERE (library_id IS NULL OR TRIM(library_id) = '') AND library_catalog_id IS NOT NULL "
        "AND EXISTS (SELECT 1 FROM library_catalogs lc WHERE lc.id = copies.library_catalog_id "
        "AND TRIM(COALESCE(lc.library_id, '')) <> '')");
    // A table made whole keeps copy_uuid unique by its column's own constraint; only an older table,
    // whose column was added later, needs an index for it.
    if (!migrations::columnKeptUniqueBesides(db, "copies", "copy_uuid", "idx_copies_copy_uuid")) {
        createIndexes(db, "copies", {{"idx_copies_copy_uuid", "copy_uuid", true}});
    }
}

void ensureCopyIdentifiersTable(sqlite::Connection& db) {
    createTable(db, {"copy_identifiers", kId,
                     {
                         {"copy_id", "TEXT", "NOT NULL"},
                         {"copy_uuid", "TEXT"},
                         {"tenant_id", "TEXT", "NOT NULL"},
                         {"library_id", "TEXT", "NOT NULL"},
                         {"library_catalog_id", "TEXT"},
                         {"batch_id", "TEXT"},
                         {"identifier_type", "TEXT", "NOT NULL"},
                         {"value", "TEXT", "NOT NULL"},
                         {"normalized_value", "TEXT", "NOT NULL"},
                         {"current_lookup_key", "TEXT"},
                         {"is_current", "INTEGER DEFAULT 1"},
                         {"assigned_at", "TEXT"},
                         {"assigned_by", "TEXT"},
                         {"removed_at", "TEXT"},
                         {"removed_by", "TEXT"},
                         {"reason", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});
    createIndexes(
        db, "copy_identifiers",
        // No index here is the leading columns of another: the longer one serves both lookups. A
        // holding's identifiers are read by the holding (its few copies' rows), none by copy uuid.
        {{"idx_copy_identifier_copy_current_active_lookup", "copy_id, identifier_type, is_current, removed_at"},
         {"idx_copy_identifier_catalog_current_lookup", "library_catalog_id, identifier_type, is_current, removed_at"},
         {"idx_copy_identifier_value_current_active_lookup",
          "tenant_id, library_id, identifier_type, normalized_value, is_current, removed_at"}});
    // Rows an older build wrote without a copy uuid, for the fill below; it holds nothing once they
    // are filled, so a new identifier costs it nothing.
    createCopyIndexWithStatistics(db, "idx_copy_identifier_uuid_missing",
                                  "copy_identifiers (copy_id) WHERE copy_uuid IS NULL OR copy_uuid = ''");

    const auto now = utcNow();
    // Duplicates are demoted on the keys the rows are about to carry, before any key is written:
    // once the unique index exists (every run after the first), writing a key that another row
    // holds would fail the whole step. The outcome is the same: the smallest id of each group of
    // equal (tenant, library, type, key) stays current. NULL parts never collide in the index.
    db.execute(std::string("UPDATE copy_identifiers SET ") + kDemoteIdentifier +
                   " WHERE rowid IN (SELECT rowid FROM (SELECT rowid, ROW_NUMBER() OVER (PARTITION BY tenant_id, "
                   "library_id, identifier_type, intended ORDER BY id) AS position FROM (SELECT rowid, id, tenant_id, "
                   "library_id, identifier_type, " +
                   kIntendedIdentifierKey +
                   " AS intended FROM copy_identifiers) WHERE intended IS NOT NULL AND tenant_id IS NOT NULL AND "
                   "library_id IS NOT NULL AND identifier_type IS NOT NULL) WHERE position > 1)",
               {now, "duplicate_current_identifier"});
    db.execute(
        "UPDATE copy_identifiers SET current_lookup_key = CASE WHEN is_current = 1 AND removed_at IS NULL "
        "THEN normalized_value END "
        "WHERE current_lookup_key IS NULL OR is_current IS NOT 1 OR removed_at IS NOT NULL");
    createIndexes(db, "copy_identifiers",
                  {{"idx_copy_identifier_current_unique", "tenant_id, library_id, identifier_type, current_lookup_key",
                    true}});
}

void ensureCopyEventsTable(sqlite::Connection& db) {
    createTable(db, {"copy_events", kId,
                     {
                         {"copy_id", "TEXT", "NOT NULL"},
                         {"copy_uuid", "TEXT"},
                         {"tenant_id", "TEXT", "NOT NULL"},
                         {"library_id", "TEXT", "NOT NULL"},
                         {"library_catalog_id", "TEXT"},
                         {"batch_id", "TEXT"},
                         {"circulation_transaction_id", "TEXT"},
                         {"circulation_transaction_uuid", "TEXT"},
                         {"copy_relation_id", "TEXT"},
                         {"copy_relation_uuid", "TEXT"},
                         {"event_type", "TEXT", "NOT NULL"},
                         {"event_subtype", "TEXT"},
                         {"from_value_json", "TEXT"},
                         {"to_value_json", "TEXT"},
                         {"metadata_json", "TEXT"},
                         {"performed_by", "TEXT"},
                         {"performed_at", "TEXT"},
                         {"source", "TEXT DEFAULT 'shelvora'"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});
    // The event log is read by copy (id or uuid) and by library (a library's events cleared or
    // sent); every event a copy gains pays for each index.
    createIndexes(db, "copy_events",
                  {{"idx_copy_events_copy_timeline", "copy_id, performed_at"},
                   {"idx_copy_events_copy_uuid_timeline", "copy_uuid, performed_at"},
                   {"idx_copy_events_library_timeline", "tenant_id, library_id, performed_at"}});
}

void linkIdentifiersAndEvents(sqlite::Connection& db) {
    db.execute(copyUuidFill("copy_identifiers", "copy_uuid", "copy_id"));
    db.execute(
        "UPDATE copy_identifiers SET library_catalog_id = (SELECT c.library_catalog_id FROM copies c WHERE c.id = "
        "copy_identifiers.copy_id) "
        "WHERE (library_catalog_id IS NULL OR library_catalog_id = '') "
        "AND EXISTS (SELECT 1 FROM copies c WHERE c.id = copy_identifiers.copy_id)");
    db.execute(std::string("UPDATE copy_identifiers SET ") + kDemoteIdentifier +
                   " WHERE is_current = 1 AND NOT EXISTS (SELECT 1 FROM copies c WHERE c.id = copy_identifiers.copy_id "
                   "AND c.deleted_at IS NULL)",
               {utcNow(), "stale_copy_identifier_cleanup"});
    db.execute(copyUuidFill("copy_events", "copy_uuid", "copy_id"));
}

}  // namespace

void ensureCopyTables(sqlite::Connection& db) {
    ensureCopiesTable(db);
    ensureCopyIdentifiersTable(db);
    ensureCopyEventsTable(db);
    linkIdentifiersAndEvents(db);
}

void ensureCopyRelationsTable(sqlite::Connection& db) {
    createTable(db, {"copy_relations", kId,
                     {
                         {"copy_relation_uuid", "TEXT", "UNIQUE"},
                         {"tenant_id", "TEXT", "NOT NULL"},
                         {"library_id", "TEXT"},
                         {"parent_copy_id", "TEXT", "NOT NULL"},
                         {"parent_copy_uuid", "TEXT"},
                         {"child_copy_id", "TEXT", "NOT NULL"},
                         {"child_copy_uuid", "TEXT"},
                         {"relation_type", "TEXT", "NOT NULL"},
                         {"active_lookup_key", "TEXT"},
                         {"is_active", "INTEGER DEFAULT 1"},
                         {"effective_from", "TEXT"},
                         {"ended_at", "TEXT"},
                         {"metadata_json", "TEXT"},
                         {"created_by", "TEXT"},
                         {"updated_by", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});
    fillUuid(db, "copy_relations", "copy_relation_uuid");
    createIndexes(
        db, "copy_relations",
        {{"idx_copy_relations_uuid", "copy_relation_uuid", true},
         {"idx_copy_relations_library_type_lookup", "tenant_id, library_id, relation_type"},
         {"idx_copy_relations_parent_lookup", "parent_copy_id, relation_type, is_active"},
         {"idx_copy_relations_parent_uuid_lookup", "parent_copy_uuid, relation_type, is_active"},
         {"idx_copy_relations_child_lookup", "child_copy_id, relation_type, is_active"},
         {"idx_copy_relations_child_uuid_lookup", "child_copy_uuid, relation_type, is_active"},
         {"idx_copy_relations_tenant_parent_active_lookup", "tenant_id, parent_copy_id, relation_type, is_active"},
         {"idx_copy_relations_tenant_child_active_lookup", "tenant_id, child_copy_id, relation_type, is_active"}});
    dropIndex(db, "idx_copy_relations_unique_pair");

    // The key goes to the first active row of each group only. A key that another row already
    // holds is not written a second time: with the unique index in place that would fail the step.
    const std::string key =
        "r.tenant_id || ':' || COALESCE(r.library_id, '') || ':' || r.relation_type || ':' || r.parent_copy_id || "
        "':' || r.child_copy_id";
    db.execute("UPDATE copy_relations AS r SET active_lookup_key = " + key +
               " WHERE r.is_active = 1 AND (r.active_lookup_key IS NULL OR r.active_lookup_key = '') "
               "AND NOT EXISTS (SELECT 1 FROM copy_relations o WHERE o.is_active = 1 AND o.tenant_id = r.tenant_id "
               "AND COALESCE(o.library_id, '') = COALESCE(r.library_id, '') AND o.relation_type = r.relation_type "
               "AND o.parent_copy_id = r.parent_copy_id AND o.child_copy_id = r.child_copy_id AND o.id < r.id) "
               "AND NOT EXISTS (SELECT 1 FROM copy_relations k WHERE k.active_lookup_key = " +
               key + ")");
    createIndexes(
        db, "copy_relations",
        {{"idx_copy_relations_active_unique", "active_lookup_key", true},
         {"idx_copy_relations_pair_lookup", "parent_copy_id, child_copy_id, relation_type, is_active"},
         {"idx_copy_relations_tenant_library_pair_active_lookup",
          "tenant_id, library_id, parent_copy_id, child_copy_id, relation_type, is_active"},
         {"idx_copy_relations_created_actor_timeline", "tenant_id, created_by, created_at"},
         {"idx_copy_relations_updated_actor_timeline", "tenant_id, updated_by, updated_at"}});
}

void linkRelationsAndLoans(sqlite::Connection& db) {
    db.execute(copyUuidFill("copy_relations", "parent_copy_uuid", "parent_copy_id"));
    db.execute(copyUuidFill("copy_relations", "child_copy_uuid", "child_copy_id"));
    db.execute(
        "UPDATE copy_relations SET is_active = 0, "
        "ended_at = CASE WHEN ended_at IS NULL OR ended_at = '' THEN ?1 ELSE ended_at END, "
        "active_lookup_key = NULL, updated_at = ?1 "
        "WHERE is_active = 1 AND ("
        "NOT EXISTS (SELECT 1 FROM copies c WHERE c.id = copy_relations.parent_copy_id AND c.deleted_at IS NULL) OR "
        "NOT EXISTS (SELECT 1 FROM copies c WHERE c.id = copy_relations.child_copy_id AND c.deleted_at IS NULL))",
        {utcNow()});
    fillCirculationCopyUuids(db);
}

}  // namespace shelvora::collection::schema
