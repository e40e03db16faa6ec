#include "core/database/sqlite/modules/collection_items/tenant_normalization.h"

#include <algorithm>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

// Each probe answers whether one kind of row would move; all of them ride on indexes that start
// with tenant_id, so an organization without rows costs a handful of index seeks.
constexpr const char* kMoveProbes[] = {
    // adoptions of records the target has not adopted
    "SELECT 1 FROM tenant_catalogs st WHERE st.tenant_id = ?1 AND NOT EXISTS ("
    "SELECT 1 FROM tenant_catalogs tt WHERE tt.tenant_id = ?2 AND tt.catalog_id = st.catalog_id) LIMIT 1",
    // holdings that link a source adoption of a record the target has adopted
    "SELECT 1 FROM library_catalogs lc JOIN tenant_catalogs st ON st.id = lc.tenant_catalog_id AND st.tenant_id = ?1 "
    "WHERE lc.tenant_id = ?1 AND EXISTS (SELECT 1 FROM tenant_catalogs tt WHERE tt.tenant_id = ?2 "
    "AND tt.catalog_id = st.catalog_id) LIMIT 1",
    // holdings without a counterpart of the target
    "SELECT 1 FROM library_catalogs lc WHERE lc.tenant_id = ?1 AND NOT EXISTS (SELECT 1 FROM library_catalogs l2 "
    "WHERE l2.tenant_id = ?2 AND l2.library_id = lc.library_id AND l2.catalog_id = lc.catalog_id) LIMIT 1",
    // copies whose holding already belongs to the target
    "SELECT 1 FROM copies cp WHERE cp.tenant_id = ?1 AND EXISTS (SELECT 1 FROM library_catalogs lc "
    "WHERE lc.id = cp.library_catalog_id AND lc.tenant_id = ?2) LIMIT 1",
    "SELECT 1 FROM copy_batches WHERE tenant_id = ?1 LIMIT 1",
    // numbering series the target does not have yet
    "SELECT 1 FROM catalog_identifier_sequences s WHERE s.tenant_id = ?1 AND NOT EXISTS ("
    "SELECT 1 FROM catalog_identifier_sequences t WHERE t.tenant_id = ?2 AND t.scope IS s.scope "
    "AND t.scope_id IS s.scope_id AND t.identifier_type IS s.identifier_type AND t.series_key IS s.series_key) LIMIT 1",
};

// Parameters: ?1 source, ?2 target, ?3 now.
constexpr const char* kMoveStatements[] = {
    // adoptions
    "UPDATE tenant_catalogs SET tenant_id = ?2, updated_at = ?3 WHERE tenant_id = ?1 AND NOT EXISTS ("
    "SELECT 1 FROM tenant_catalogs tt WHERE tt.tenant_id = ?2 AND tt.catalog_id = tenant_catalogs.catalog_id)",
    // holdings that link a left-over adoption take the target's adoption of the same record
    "UPDATE library_catalogs SET tenant_catalog_id = (SELECT tt.id FROM tenant_catalogs st "
    "JOIN tenant_catalogs tt ON tt.tenant_id = ?2 AND tt.catalog_id = st.catalog_id "
    "WHERE st.id = library_catalogs.tenant_catalog_id AND st.tenant_id = ?1), updated_at = ?3 "
    "WHERE tenant_id = ?1 AND tenant_catalog_id IN (SELECT st.id FROM tenant_catalogs st WHERE st.tenant_id = ?1 "
    "AND EXISTS (SELECT 1 FROM tenant_catalogs tt WHERE tt.tenant_id = ?2 AND tt.catalog_id = st.catalog_id))",
    // holdings
    "UPDATE library_catalogs SET tenant_id = ?2, updated_at = ?3 WHERE tenant_id = ?1 AND NOT EXISTS ("
    "SELECT 1 FROM library_catalogs l2 WHERE l2.tenant_id = ?2 AND l2.library_id = library_catalogs.library_id "
    "AND l2.catalog_id = library_catalogs.catalog_id)",
    // copies follow their holding
    "UPDATE copies SET tenant_id = ?2, updated_at = ?3 WHERE tenant_id = ?1 AND EXISTS ("
    "SELECT 1 FROM library_catalogs lc WHERE lc.id = copies.library_catalog_id AND lc.tenant_id = ?2)",
};

// Ownership statements; ?1 now, ?2 target, ?3 source. Each writes only rows whose value differs
// from what it should be, so a second run writes nothing.
#define SHELVORA_OPEN_LOAN(t)                                                              \
    t ".closed_at IS NULL AND LOWER(" t ".transaction_type) IN ('issue', 'renewal') AND LOWER(" t \
      ".status) IN ('issued', 'renewed', 'active', 'open')"
#define SHELVORA_LOAN_KEY \
    "COALESCE(ct.tenant_id, '') || ':' || COALESCE(ct.library_id, '') || ':' || COALESCE(ct.copy_id, '')"
#define SHELVORA_FIRST_OPEN_LOAN                                                                       \
    "ct.id = (SELECT MIN(o.id) FROM circulation_transactions o WHERE o.tenant_id IS ct.tenant_id "        \
    "AND o.library_id IS ct.library_id AND o.copy_id IS ct.copy_id AND " SHELVORA_OPEN_LOAN("o") ")"
#define SHELVORA_RELATION_KEY                                                                           \
    "(tenant_id || ':' || COALESCE(library_id, '') || ':' || relation_type || ':' || parent_copy_id || ':' " \
    "|| child_copy_id)"

constexpr const char* kOwnershipStatements[] = {
    "UPDATE copy_identifiers SET tenant_id = COALESCE(c.tenant_id, copy_identifiers.tenant_id), "
    "library_id = COALESCE(c.library_id, copy_identifiers.library_id), "
    "library_catalog_id = COALESCE(c.library_catalog_id, copy_identifiers.library_catalog_id), updated_at = ?1 "
    "FROM copies c WHERE c.id = copy_identifiers.copy_id AND ("
    "copy_identifiers.tenant_id IS NOT COALESCE(c.tenant_id, copy_identifiers.tenant_id) "
    "OR copy_identifiers.library_id IS NOT COALESCE(c.library_id, copy_identifiers.library_id) "
    "OR copy_identifiers.library_catalog_id IS NOT COALESCE(c.library_catalog_id, copy_identifiers.library_catalog_id))",

    "UPDATE copy_events SET tenant_id = COALESCE(c.tenant_id, copy_events.tenant_id), "
    "library_id = COALESCE(c.library_id, copy_events.library_id), updated_at = ?1 "
    "FROM copies c WHERE c.id = copy_events.copy_id AND ("
    "copy_events.tenant_id IS NOT COALESCE(c.tenant_id, copy_events.tenant_id) "
    "OR copy_events.library_id IS NOT COALESCE(c.library_id, copy_events.library_id))",

    "UPDATE copy_relations SET tenant_id = COALESCE(c.tenant_id, copy_relations.tenant_id), "
    "library_id = COALESCE(c.library_id, copy_relations.library_id), updated_at = ?1 "
    "FROM copies c WHERE c.id = copy_relations.parent_copy_id AND ("
    "copy_relations.tenant_id IS NOT COALESCE(c.tenant_id, copy_relations.tenant_id) "
    "OR copy_relations.library_id IS NOT COALESCE(c.library_id, copy_relations.library_id))",

    // a move can make two active relations equal: the one with the smallest id stays active
    "UPDATE copy_relations SET is_active = 0, ended_at = COALESCE(ended_at, ?1), active_lookup_key = NULL, "
    "updated_at = ?1 WHERE is_active = 1 AND EXISTS (SELECT 1 FROM copy_relations r2 WHERE r2.is_active = 1 "
    "AND r2.tenant_id IS copy_relations.tenant_id "
    "AND COALESCE(r2.library_id, '') = COALESCE(copy_relations.library_id, '') "
    "AND r2.relation_type IS copy_relations.relation_type AND r2.parent_copy_id IS copy_relations.parent_copy_id "
    "AND r2.child_copy_id IS copy_relations.child_copy_id AND r2.id < copy_relations.id)",

    "UPDATE copy_relations SET active_lookup_key = " SHELVORA_RELATION_KEY ", updated_at = ?1 "
    "WHERE is_active = 1 AND active_lookup_key IS NOT " SHELVORA_RELATION_KEY,

    "UPDATE circulation_transactions SET tenant_id = COALESCE(c.tenant_id, circulation_transactions.tenant_id), "
    "library_id = COALESCE(c.library_id, circulation_transactions.library_id), updated_at = ?1 "
    "FROM copies c WHERE c.id = circulation_transactions.copy_id AND ("
    "circulation_transactions.tenant_id IS NOT COALESCE(c.tenant_id, circulation_transactions.tenant_id) "
    "OR circulation_transactions.library_id IS NOT COALESCE(c.library_id, circulation_transactions.library_id))",

    // open-loan keys: first clear every key that is not the one its loan should carry, then set
    // the missing ones, so the unique index never sees two equal keys
    "UPDATE circulation_transactions AS ct SET active_copy_lookup_key = NULL, updated_at = ?1 "
    "WHERE " SHELVORA_OPEN_LOAN("ct") " AND ct.active_copy_lookup_key IS NOT NULL "
    "AND ct.active_copy_lookup_key IS NOT (CASE WHEN " SHELVORA_FIRST_OPEN_LOAN " THEN " SHELVORA_LOAN_KEY " END)",

    "UPDATE circulation_transactions AS ct SET active_copy_lookup_key = " SHELVORA_LOAN_KEY ", updated_at = ?1 "
    "WHERE " SHELVORA_OPEN_LOAN("ct") " AND " SHELVORA_FIRST_OPEN_LOAN
    " AND ct.active_copy_lookup_key IS NOT " SHELVORA_LOAN_KEY,

    "UPDATE library_catalog_copy_summary SET tenant_id = COALESCE(lc.tenant_id, library_catalog_copy_summary.tenant_id), "
    "library_id = COALESCE(lc.library_id, library_catalog_copy_summary.library_id), updated_at = ?1 "
    "FROM library_catalogs lc WHERE lc.id = library_catalog_copy_summary.library_catalog_id AND ("
    "library_catalog_copy_summary.tenant_id IS NOT COALESCE(lc.tenant_id, library_catalog_copy_summary.tenant_id) "
    "OR library_catalog_copy_summary.library_id IS NOT COALESCE(lc.library_id, library_catalog_copy_summary.library_id))",
    "DELETE FROM library_catalog_copy_summary WHERE NOT EXISTS (SELECT 1 FROM library_catalogs lc "
    "WHERE lc.id = library_catalog_copy_summary.library_catalog_id AND lc.deleted_at IS NULL)",

    "UPDATE copy_search_index SET tenant_id = COALESCE(lc.tenant_id, copy_search_index.tenant_id), "
    "library_id = COALESCE(lc.library_id, copy_search_index.library_id), updated_at = ?1 "
    "FROM library_catalogs lc WHERE lc.id = copy_search_index.library_catalog_id AND ("
    "copy_search_index.tenant_id IS NOT COALESCE(lc.tenant_id, copy_search_index.tenant_id) "
    "OR copy_search_index.library_id IS NOT COALESCE(lc.library_id, copy_search_index.library_id))",
    "DELETE FROM copy_search_index WHERE NOT EXISTS (SELECT 1 FROM library_catalogs lc "
    "WHERE lc.id = copy_search_index.library_catalog_id AND lc.deleted_at IS NULL)",

    "UPDATE copy_batches SET tenant_id = ?2, updated_at = ?1 WHERE tenant_id = ?3",

    "UPDATE catalog_identifier_sequences SET tenant_id = ?2, updated_at = ?1 WHERE tenant_id = ?3 AND NOT EXISTS ("
    "SELECT 1 FROM catalog_identifier_sequences t WHERE t.tenant_id = ?2 "
    "AND t.scope IS catalog_identifier_sequences.scope AND t.scope_id IS catalog_identifier_sequences.scope_id "
    "AND t.identifier_type IS catalog_identifier_sequences.identifier_type "
    "AND t.series_key IS catalog_identifier_sequences.series_key)",
};

#undef SHELVORA_OPEN_LOAN
#undef SHELVORA_LOAN_KEY
#undef SHELVORA_FIRST_OPEN_LOAN
#undef SHELVORA_RELATION_KEY

// The statements number their parameters ?1, ?2, ...; bind exactly as many as the text uses.
sqlite::Params paramsFor(const char* sql, const sqlite::Params& all) {
    std::size_t used = 0;
    for (const char* p = sql; *p; ++p) {
        if (*p == '?' && p[1] >= '1' && p[1] <= '9') used = std::max<std::size_t>(used, static_cast<std::size_t>(p[1] - '0'));
    }
    return sqlite::Params(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(used, all.size())));
}

}  // namespace

TenantNormalization::TenantNormalization(SqliteDatabase& database) : _database(database) {}

// The probes of kMoveProbes that read the source's adoptions, holdings and copies row by row; the
// others stay cheap whatever the source holds.
constexpr std::size_t kRowProbeCount = 4;

bool anyProbeFinds(sqlite::Connection& executor, std::size_t first, const std::string& targetTenantId,
                   const std::string& sourceTenantId) {
    for (std::size_t i = first; i < std::size(kMoveProbes); ++i) {
        const char* probe = kMoveProbes[i];
        if (executor.queryOne(probe, paramsFor(probe, {sourceTenantId, targetTenantId}))) return true;
    }
    return false;
}

bool TenantNormalization::tenantRowsNeedMoving(sqlite::Connection& executor, const std::string& targetTenantId,
                                               const std::string& sourceTenantId) {
    return anyProbeFinds(executor, 0, targetTenantId, sourceTenantId);
}

std::optional<std::string> TenantNormalization::settledRowsSignature(sqlite::Connection& executor,
                                                                    const std::string& sourceTenantId) try {
    // The organization's own rows only, through indexes that start with tenant_id: the statistics
    // of a store where one organization holds nearly every row would otherwise pick a full scan.
    const auto value = executor.queryValue(
        "SELECT (SELECT COUNT(*) || '/' || COALESCE(MAX(updated_at), '') FROM tenant_catalogs "
        "INDEXED BY idx_tenant_catalogs_unique_catalog WHERE tenant_id = ?1) "
        "|| '|' || (SELECT COUNT(*) || '/' || COALESCE(MAX(updated_at), '') FROM library_catalogs "
        "INDEXED BY idx_library_catalog_tenant_catalog_lookup WHERE tenant_id = ?1) "
        "|| '|' || (SELECT COUNT(*) || '/' || COALESCE(MAX(updated_at), '') FROM copies "
        "INDEXED BY idx_copies_tenant_library_active_lookup WHERE tenant_id = ?1) "
        "|| '|' || COALESCE((SELECT MAX(rowid) FROM tenant_catalogs), 0) "
        "|| '|' || COALESCE((SELECT MAX(rowid) FROM library_catalogs), 0)",
        {sourceTenantId});
    if (!value) return std::nullopt;
    return value->toJson().dump();
} catch (const sqlite::SqliteError&) {
    return std::nullopt;
}

void TenantNormalization::normalizeCollectionItemTenant(const std::string& targetTenantId,
                                                        const std::string& sourceTenantId) {
    const std::string target = trim(targetTenantId);
    const std::string source = trim(sourceTenantId);
    if (target.empty() || source.empty() || target == source) return;

    // Read before probing: a write that lands meanwhile moves the counter and the next call looks again.
    const std::uint64_t counter = _database.changeCounter();
    std::optional<std::string> settledSignature;
    bool settledBefore = false;
    {
        std::lock_guard lock(_mutex);
        if (_settled && _settled->target == target && _settled->source == source) {
            if (_settled->changeCounter == counter) return;
            settledSignature = _settled->rowsSignature;
            settledBefore = true;
        }
    }

    CollectionSchema& schema = _database.collectionItems().schema();
    std::optional<std::string> signature;
    const bool needed = _database.withConnection([&](sqlite::Connection& db) {
        schema.ensureTables(db);
        signature = settledRowsSignature(db, source);
        // Rows found unable to move, and untouched since: only the cheap probes run.
        const bool unchanged = settledBefore && settledSignature && signature && *settledSignature == *signature;
        const std::size_t first = unchanged ? kRowProbeCount : 0;
        return anyProbeFinds(db, first, target, source);
    });
    // Runs before every local repository call: without rows to move it must stay a few seeks.
    if (needed) {
        _database.executeTransaction([&](sqlite::Connection& transaction) {
            schema.ensureTables(transaction);
            moveCollectionItemTenantRows(transaction, collection::utcNow(), target, source);
        });
    }
    if (needed) {
        signature = _database.withConnection([&](sqlite::Connection& db) { return settledRowsSignature(db, source); });
    }
    std::lock_guard lock(_mutex);
    _settled = Settled{target, source, counter, signature};
}

void TenantNormalization::moveCollectionItemTenantRows(sqlite::Connection& transaction, const std::string& now,
                                                       const std::string& targetTenantId,
                                                       const std::string& sourceTenantId) {
    for (const char* statement : kMoveStatements) {
        transaction.execute(statement, paramsFor(statement, {sourceTenantId, targetTenantId, now}));
    }
    refreshCollectionTenantOwnership(transaction, now, targetTenantId, sourceTenantId);
}

void TenantNormalization::refreshCollectionTenantOwnership(sqlite::Connection& transaction, const std::string& now,
                                                           const std::string& targetTenantId,
                                                           const std::string& sourceTenantId) {
    for (const char* statement : kOwnershipStatements) {
        transaction.execute(statement, paramsFor(statement, {now, targetTenantId, sourceTenantId}));
    }
}

}  // namespace shelvora
