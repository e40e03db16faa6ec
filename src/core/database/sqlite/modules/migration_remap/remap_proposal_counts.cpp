#include "core/database/sqlite/modules/migration_remap/remap_proposal_counts.h"

#include <string>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::remap {
namespace {

constexpr KeptCount kProposalCounts = {
    "migration_remap_proposal_counts",
    "migration_remap_proposals",
    "CREATE TABLE migration_remap_proposal_counts (run_id TEXT NOT NULL, status TEXT NOT NULL, target_table TEXT NOT NULL, "
    "selectable INTEGER NOT NULL, total INTEGER NOT NULL, PRIMARY KEY (run_id, status, target_table, selectable))",
    "INSERT INTO migration_remap_proposal_counts (run_id, status, target_table, selectable, total) "
    "SELECT run_id, status, target_table, selectable, COUNT(*) FROM migration_remap_proposals "
    "GROUP BY run_id, status, target_table, selectable",
    "INSERT INTO migration_remap_proposal_counts (run_id, status, target_table, selectable, total) "
    "VALUES (NEW.run_id, NEW.status, NEW.target_table, NEW.selectable, 1) "
    "ON CONFLICT (run_id, status, target_table, selectable) DO UPDATE SET total = total + 1;",
    "UPDATE migration_remap_proposal_counts SET total = total - 1 WHERE run_id = OLD.run_id AND status = OLD.status "
    "AND target_table = OLD.target_table AND selectable = OLD.selectable;",
    "run_id, status, target_table, selectable",
};

constexpr KeptCount kMappingCounts = {
    "migration_remap_mapping_counts",
    "legacy_migration_mappings",
    "CREATE TABLE migration_remap_mapping_counts (migration_run_id TEXT NOT NULL, tenant_id TEXT NOT NULL, "
    "target_table TEXT NOT NULL, total INTEGER NOT NULL, PRIMARY KEY (migration_run_id, tenant_id, target_table))",
    "INSERT INTO migration_remap_mapping_counts (migration_run_id, tenant_id, target_table, total) "
    "SELECT migration_run_id, tenant_id, COALESCE(target_table, ''), COUNT(*) FROM legacy_migration_mappings "
    "GROUP BY migration_run_id, tenant_id, COALESCE(target_table, '')",
    "INSERT INTO migration_remap_mapping_counts (migration_run_id, tenant_id, target_table, total) "
    "VALUES (NEW.migration_run_id, NEW.tenant_id, COALESCE(NEW.target_table, ''), 1) "
    "ON CONFLICT (migration_run_id, tenant_id, target_table) DO UPDATE SET total = total + 1;",
    "UPDATE migration_remap_mapping_counts SET total = total - 1 WHERE migration_run_id = OLD.migration_run_id AND "
    "tenant_id = OLD.tenant_id AND target_table = COALESCE(OLD.target_table, '');",
    "migration_run_id, tenant_id, target_table",
};

}  // namespace

// The counts are made again from the counted rows whenever a trigger is missing (a counted table
// rebuilt by a later schema step loses its triggers), so they never drift.
void ensureKeptCount(sqlite::Connection& db, const KeptCount& count) {
    const std::string prefix = std::string(count.table) + "_";
    const auto triggers = db.queryValue(
        "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? AND name IN (?, ?, ?)",
        {count.counted, prefix + "insert", prefix + "delete", prefix + "update"});
    if (db.tableExists(count.table) && triggers && triggers->toJson() == 3) return;
    for (const char* event : {"insert", "delete", "update"}) {
        db.execute("DROP TRIGGER IF EXISTS " + sqlite::quoteIdentifier(prefix + event));
    }
    db.execute(std::string("DROP TABLE IF EXISTS ") + count.table);
    db.execute(count.create);
    db.execute(count.fill);
    db.execute("CREATE TRIGGER " + prefix + "insert AFTER INSERT ON " + count.counted + " BEGIN " + count.add + " END");
    db.execute("CREATE TRIGGER " + prefix + "delete AFTER DELETE ON " + count.counted + " BEGIN " + count.remove + " END");
    db.execute("CREATE TRIGGER " + prefix + "update AFTER UPDATE OF " + count.updatedColumns + " ON " + count.counted +
               " BEGIN " + count.remove + " " + count.add + " END");
}

void ensureProposalCounts(sqlite::Connection& db) { ensureKeptCount(db, kProposalCounts); }

void ensureMappingCounts(sqlite::Connection& db) { ensureKeptCount(db, kMappingCounts); }

}  // namespace shelvora::remap
