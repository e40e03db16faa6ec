#include "core/database/sqlite/modules/migration_remap/remap_lookup_indexes.h"

#include <string>

#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/modules/migration_remap/remap_limits.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::remap {
namespace {

struct LookupIndex {
    const char* table;
    const char* statement;
};

constexpr LookupIndex kLookupIndexes[] = {
    // The manifest's page order within one legacy run.
    {"legacy_migration_mappings",
     "CREATE INDEX IF NOT EXISTS legacy_migration_mapping_manifest ON legacy_migration_mappings "
     "(migration_run_id, tenant_id, source_table, source_key, target_table, id)"},
    // The proof of a legacy run, asked on every call: its first mapping that made a record, one
    // step into this index instead of a walk past every mapping that made none.
    {"legacy_migration_mappings",
     "CREATE INDEX IF NOT EXISTS legacy_migration_mapping_proof ON legacy_migration_mappings "
     "(migration_run_id, tenant_id) WHERE target_id IS NOT NULL"},
    // Findings pages, with and without a status.
    {"migration_remap_proposals",
     "CREATE INDEX IF NOT EXISTS migration_remap_proposal_order ON migration_remap_proposals "
     "(run_id, source_table, source_key, target_table, field, id)"},
    {"migration_remap_proposals",
     "CREATE INDEX IF NOT EXISTS migration_remap_proposal_status_order ON migration_remap_proposals "
     "(run_id, status, source_table, source_key, target_table, field, id)"},
    // The review report: each finding's apply outcome.
    {"migration_remap_audit",
     "CREATE INDEX IF NOT EXISTS migration_remap_audit_proposal ON migration_remap_audit (run_id, proposal_id, created_at)"},
    // The ambiguity pass at the end of an analysis reads a run's recovery proposals only.
    {"migration_remap_proposals",
     "CREATE INDEX IF NOT EXISTS migration_remap_proposal_recovery ON migration_remap_proposals (run_id) "
     "WHERE reason = 'missing_collection_field'"},
    // Its other side: one field of one record among the recoveries and what they were blocked as.
    {"migration_remap_proposals",
     "CREATE INDEX IF NOT EXISTS migration_remap_proposal_recovery_field ON migration_remap_proposals "
     "(run_id, target_table, target_id, field) WHERE reason IN ('missing_collection_field', 'ambiguous_match')"},
    // Scope: a catalogue's holdings, a type's catalogue records by library, a member type's and a
    // plan's members.
    {"library_catalogs", "CREATE INDEX IF NOT EXISTS library_catalogs_catalog_lookup ON library_catalogs(catalog_id)"},
    {"library_catalogs",
     "CREATE INDEX IF NOT EXISTS idx_library_catalogs_material_scope ON library_catalogs "
     "(tenant_id, material_type_key, library_id)"},
    {"members", "CREATE INDEX IF NOT EXISTS idx_members_remap_type ON members (member_type_id)"},
    {"members", "CREATE INDEX IF NOT EXISTS idx_members_remap_plan ON members (membership_plan_id)"},
    // Target resolution of records derived from a parent record.
    {"member_membership_periods",
     "CREATE INDEX IF NOT EXISTS idx_member_membership_periods_remap_member ON member_membership_periods (member_id)"},
    {"catalog_contributors",
     "CREATE INDEX IF NOT EXISTS idx_catalog_contributors_remap_catalog ON catalog_contributors (catalog_id)"},
    {"catalog_classifications",
     "CREATE INDEX IF NOT EXISTS idx_catalog_classifications_remap_catalog ON catalog_classifications (catalog_id)"},
    {"catalog_publications",
     "CREATE INDEX IF NOT EXISTS idx_catalog_publications_remap_catalog ON catalog_publications (catalog_id)"},
    {"tenant_catalogs", "CREATE INDEX IF NOT EXISTS idx_tenant_catalogs_remap_catalog ON tenant_catalogs (catalog_id)"},
    {"circulation_events",
     "CREATE INDEX IF NOT EXISTS idx_circulation_events_remap_transaction ON circulation_events (transaction_id)"},
};

}  // namespace

void ensureRemapLookupIndexes(sqlite::Connection& db) {
    // The report reads in findings order now: an index in id order cost every finding written a
    // write at a random place.
    db.execute("DROP INDEX IF EXISTS migration_remap_proposal_report");
    for (const auto& index : kLookupIndexes) {
        if (db.tableExists(index.table)) db.execute(index.statement);
    }
    // A corrected Member ID is checked against every other member's, caseless and trimmed.
    members::ensureMemberIdKeyIndex(db);
    // Findings of one entity, with and without a status, read in page order.
    const std::string order = "source_table, source_key, target_table, field, id)";
    db.execute(std::string("CREATE INDEX IF NOT EXISTS migration_remap_proposal_entity_order ON migration_remap_proposals "
                           "(run_id, ") + kCollectionEntityCondition + ", " + order);
    db.execute(std::string("CREATE INDEX IF NOT EXISTS migration_remap_proposal_status_entity_order ON "
                           "migration_remap_proposals (run_id, status, ") + kCollectionEntityCondition + ", " + order);
}

}  // namespace shelvora::remap
