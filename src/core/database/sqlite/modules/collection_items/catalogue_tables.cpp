#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/modules/collection_items/collection_schema_internal.h"

// The record layers, batches, derived tables, numbering series and contribution suggestions.
namespace shelvora::collection::schema {

namespace {
constexpr std::string_view kId = "id TEXT PRIMARY KEY";
}

void ensureCatalogRecordTables(sqlite::Connection& db) {
    createTable(db, {"catalogs", kId,
                     {
                         {"catalog_uuid", "TEXT", "UNIQUE"},
                         // An older table without a title cannot be given a required one.
                         {"primary_title", "TEXT", "NOT NULL", {}, true},
                         // Kept by every record write; older rows are filled by the title key step.
                         {"title_key", "TEXT"},
                         {"subtitle", "TEXT"},
                         {"description", "TEXT"},
                         {"language", "TEXT"},
                         {"publisher_name", "TEXT"},
                         {"published_year", "TEXT"},
                         {"isbn_10", "TEXT", "UNIQUE"},
                         {"isbn_13", "TEXT", "UNIQUE"},
                         {"lccn", "TEXT"},
                         {"cover_url", "TEXT"},
                         {"subjects_json", "TEXT"},
                         {"source", "TEXT DEFAULT 'shelvora'"},
                         {"confidence_score", "INTEGER DEFAULT 100"},
                         {"metadata_json", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});
    fillUuid(db, "catalogs", "catalog_uuid");
    // As for holdings: the uuid column's own constraint keeps it unique, but not in an older table.
    if (!migrations::columnKeptUniqueBesides(db, "catalogs", "catalog_uuid", "idx_catalogs_uuid")) {
        createIndexes(db, "catalogs", {{"idx_catalogs_uuid", "catalog_uuid", true}});
    }
    createIndexes(db, "catalogs", {{"idx_catalogs_title_lookup", "primary_title"}});

    createTable(db, {"catalog_publications", kId,
                     {
                         {"catalog_id", "TEXT", "NOT NULL"},
                         {"edition", "TEXT"},
                         {"volume", "TEXT"},
                         {"issue", "TEXT"},
                         {"publication_date", "TEXT"},
                         {"publication_place", "TEXT"},
                         {"metadata_json", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});
    createIndexes(db, "catalog_publications",
                  {{"idx_catalog_publications_catalog_date", "catalog_id, publication_date"}});

    createTable(db, {"catalog_contributors", kId,
                     {
                         {"catalog_id", "TEXT", "NOT NULL"},
                         {"name", "TEXT", "NOT NULL"},
                         {"role", "TEXT DEFAULT 'author'"},
                         {"display_order", "INTEGER DEFAULT 0"},
                         {"metadata_json", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});
    // Contributors and classifications are read by their record alone, so they keep no index by
    // name or by scheme and value.
    createIndexes(db, "catalog_contributors",
                  {{"idx_catalog_contributors_catalog_role_order", "catalog_id, role, display_order"}});

    createTable(db, {"catalog_classifications", kId,
                     {
                         {"catalog_id", "TEXT", "NOT NULL"},
                         {"scheme", "TEXT", "NOT NULL"},
                         {"value", "TEXT", "NOT NULL"},
                         {"source", "TEXT"},
                         {"confidence_score", "INTEGER DEFAULT 0"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});
    createIndexes(db, "catalog_classifications", {{"idx_catalog_classifications_catalog_scheme", "catalog_id, scheme"}});

    createTable(db, {"tenant_catalogs", kId,
                     {
                         {"tenant_catalog_uuid", "TEXT", "UNIQUE"},
                         {"tenant_id", "TEXT", "NOT NULL"},
                         {"catalog_id", "TEXT", "NOT NULL"},
                         {"material_type_key", "TEXT"},
                         {"local_overrides_json", "TEXT"},
                         {"local_metadata_json", "TEXT"},
                         {"detached_at", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});
    fillUuid(db, "tenant_catalogs", "tenant_catalog_uuid");
    if (!migrations::columnKeptUniqueBesides(db, "tenant_catalogs", "tenant_catalog_uuid", "idx_tenant_catalogs_uuid")) {
        createIndexes(db, "tenant_catalogs", {{"idx_tenant_catalogs_uuid", "tenant_catalog_uuid", true}});
    }
    // Records by type are read through the category index, which begins with the same columns.
    createIndexes(db, "tenant_catalogs",
                  {{"idx_tenant_catalogs_unique_catalog", "tenant_id, catalog_id", true},
                   {"idx_tenant_catalogs_catalog_lookup", "catalog_id"},
                   {"idx_tenant_catalogs_active_lookup", "tenant_id, detached_at"}});
}

void ensureLibraryCatalogsTable(sqlite::Connection& db,
                                const std::function<void(sqlite::Connection&)>& moveAcquisitionDefaults) {
    createTable(db, {"library_catalogs", kId,
                     {
                         {"library_catalog_uuid", "TEXT", "UNIQUE"},
                         // Rows of an older table without it belong to the local organization.
                         {"tenant_id", "TEXT", "NOT NULL", "TEXT NOT NULL DEFAULT 'local-organization'"},
                         {"library_id", "TEXT", "NOT NULL"},
                         {"tenant_catalog_id", "TEXT"},
                         {"catalog_id", "TEXT", "NOT NULL"},
                         {"material_type_key", "TEXT DEFAULT 'book'"},
                         {"local_metadata_json", "TEXT"},
                         {"circulation_rules_json", "TEXT"},
                         {"acquisition_defaults_json", "TEXT"},
                         {"display_rules_json", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                         {"deleted_at", "TEXT"},
                     }});
    fillUuid(db, "library_catalogs", "library_catalog_uuid");
    if (moveAcquisitionDefaults) moveAcquisitionDefaults(db);
    // As for copies: the uuid column's own constraint keeps it unique, but not in an older table.
    if (!migrations::columnKeptUniqueBesides(db, "library_catalogs", "library_catalog_uuid", "idx_library_catalogs_uuid")) {
        createIndexes(db, "library_catalogs", {{"idx_library_catalogs_uuid", "library_catalog_uuid", true}});
    }
    // An organization's holdings are read through its record key index and by type through the
    // category index, so no plain index by organization and deletion, nor by type, is kept. The one
    // by library and deletion stays: a large report reads a library's live holdings in ranges of
    // table rows through it (its entries end with the row id).
    createIndexes(db, "library_catalogs",
                  {{"idx_library_catalog_unique_catalog", "tenant_id, library_id, catalog_id", true},
                   {"idx_library_catalog_unique_tenant_catalog", "tenant_id, library_id, tenant_catalog_id", true},
                   {"idx_library_catalog_tenant_catalog_lookup", "tenant_id, tenant_catalog_id"},
                   {"idx_library_catalog_library_deleted_lookup", "tenant_id, library_id, deleted_at"}});
}

void ensureBatchAndDerivedTables(sqlite::Connection& db) {
    createTable(db, {"copy_batches", kId,
                     {
                         {"copy_batch_uuid", "TEXT", "UNIQUE"},
                         {"tenant_id", "TEXT", "NOT NULL"},
                         {"library_id", "TEXT"},
                         {"batch_type", "TEXT", "NOT NULL"},
                         {"status", "TEXT DEFAULT 'completed'"},
                         {"requested_count", "INTEGER DEFAULT 0"},
                         {"success_count", "INTEGER DEFAULT 0"},
                         {"failed_count", "INTEGER DEFAULT 0"},
                         {"criteria_json", "TEXT"},
                         {"result_json", "TEXT"},
                         {"created_by", "TEXT"},
                         {"updated_by", "TEXT"},
                         {"started_at", "TEXT"},
                         {"completed_at", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});
    fillUuid(db, "copy_batches", "copy_batch_uuid");
    if (!migrations::columnKeptUniqueBesides(db, "copy_batches", "copy_batch_uuid", "idx_copy_batches_uuid")) {
        createIndexes(db, "copy_batches", {{"idx_copy_batches_uuid", "copy_batch_uuid", true}});
    }
    // Batches are read by organization and library alone (an organization's rows moved or sent).
    createIndexes(db, "copy_batches", {{"idx_copy_batches_library_lookup", "tenant_id, library_id"}});

    // The two derived rows of a holding are read only by their holding's id (joined to the
    // holding, or refreshed and deleted with it), so they keep no index besides their key: each
    // holding an import writes paid for ten index entries no statement reads.
    createTable(db, {"library_catalog_copy_summary", "library_catalog_id TEXT PRIMARY KEY",
                     {
                         {"tenant_id", "TEXT", "NOT NULL"},
                         {"library_id", "TEXT", "NOT NULL"},
                         {"total_copies", "INTEGER DEFAULT 0"},
                         {"current_periodical_issue_count", "INTEGER DEFAULT 0"},
                         {"available_count", "INTEGER DEFAULT 0"},
                         {"issued_count", "INTEGER DEFAULT 0"},
                         {"lost_count", "INTEGER DEFAULT 0"},
                         {"damaged_count", "INTEGER DEFAULT 0"},
                         {"withdrawn_count", "INTEGER DEFAULT 0"},
                         {"attention_count", "INTEGER DEFAULT 0"},
                         {"restricted_count", "INTEGER DEFAULT 0"},
                         {"current_identifier_count", "INTEGER DEFAULT 0"},
                         {"status_summary", "TEXT"},
                         {"status_text", "TEXT"},
                         {"refreshed_at", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});

    createTable(db, {"copy_search_index", "library_catalog_id TEXT PRIMARY KEY",
                     {
                         {"tenant_id", "TEXT", "NOT NULL"},
                         {"library_id", "TEXT", "NOT NULL"},
                         {"catalog_id", "TEXT", "NOT NULL"},
                         {"material_type_key", "TEXT"},
                         {"title_text", "TEXT"},
                         {"identifier_text", "TEXT"},
                         {"copy_identifier_text", "TEXT"},
                         {"shelf_text", "TEXT"},
                         {"status_text", "TEXT"},
                         {"search_text", "TEXT"},
                         {"refreshed_at", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});
}

void ensureNumberingAndSuggestionTables(sqlite::Connection& db) {
    createTable(db, {"catalog_identifier_sequences", kId,
                     {
                         {"tenant_id", "TEXT", "NOT NULL"},
                         {"scope", "TEXT DEFAULT 'library'"},
                         {"scope_id", "TEXT", "NOT NULL"},
                         {"library_id", "TEXT"},
                         {"identifier_type", "TEXT DEFAULT 'accession'"},
                         {"series_key", "TEXT", "NOT NULL"},
                         {"series_prefix", "TEXT"},
                         {"series_suffix", "TEXT"},
                         {"separator", "TEXT"},
                         {"total_digits", "INTEGER DEFAULT 5"},
                         {"last_number", "INTEGER DEFAULT 0"},
                         {"pattern_json", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     },
                     false});
    createIndexes(db, "catalog_identifier_sequences",
                  {{"idx_catalog_identifier_sequence_unique", "tenant_id, scope, scope_id, identifier_type, series_key",
                    true},
                   {"idx_catalog_identifier_sequence_library_lookup", "tenant_id, library_id"}});

    createTable(db, {"catalog_contribution_suggestions", kId,
                     {
                         {"tenant_id", "TEXT", "NOT NULL"},
                         {"library_id", "TEXT"},
                         {"catalog_id", "TEXT"},
                         {"contributor_user_id", "TEXT"},
                         {"suggestion_key", "TEXT", "NOT NULL"},
                         {"source", "TEXT DEFAULT 'shelvora-local-contribution'"},
                         {"status", "TEXT DEFAULT 'pending'"},
                         {"isbn_10", "TEXT"},
                         {"isbn_13", "TEXT"},
                         {"payload_hash", "TEXT"},
                         {"payload_json", "TEXT", "NOT NULL"},
                         {"response_json", "TEXT"},
                         {"review_json", "TEXT"},
                         {"reviewed_at", "TEXT"},
                         {"reviewed_by", "TEXT"},
                         {"attempted_at", "TEXT"},
                         {"completed_at", "TEXT"},
                         {"created_at", "TEXT"},
                         {"updated_at", "TEXT"},
                     }});
    createIndexes(db, "catalog_contribution_suggestions",
                  {{"idx_catalog_contribution_suggestions_unique", "tenant_id, suggestion_key", true},
                   {"idx_catalog_contribution_payload_unique", "payload_hash", true,
                    "payload_hash IS NOT NULL AND payload_hash <> ''"},
                   {"idx_catalog_contribution_suggestions_status", "tenant_id, status, created_at"},
                   {"idx_catalog_contribution_suggestions_isbn13", "isbn_13, status"},
                   {"idx_catalog_contribution_suggestions_isbn10", "isbn_10, status"},
                   {"idx_catalog_contribution_status_lookup", "status, created_at"},
                   {"idx_catalog_contribution_tenant_status_lookup", "tenant_id, status"}});
}

}  // namespace shelvora::collection::schema
