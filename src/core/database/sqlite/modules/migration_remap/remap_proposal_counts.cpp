#include "core/database/sqlite/modules/migration_remap/remap_proposal_counts.h"

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::remap {
namespace {

constexpr const char* kAdd =
    "INSERT INTO migration_remap_proposal_counts (run_id, status, target_table, selectable, total) "
    "VALUES (NEW.run_id, NEW.status, NEW.target_table, NEW.selectable, 1) "
    "ON CONFLICT (run_id, status, target_table, selectable) DO UPDATE SET total = total + 1;";
constexpr const char* kRemove =
    "UPDATE migration_remap_proposal_counts SET total = total - 1 WHERE run_id = OLD.run_id AND status = OLD.status "
    "AND target_table = OLD.target_table AND selectable = OLD.selectable;";

constexpr const char* kAddMapping =
    "INSERT INTO migration_remap_mapping_counts (migration_run_id, tenant_id, target_table, total) "
    "VALUES (NEW.migration_run_id, NEW.tenant_id, COALESCE(NEW.target_table, ''), 1) "
    "ON CONFLICT (migration_run_id, tenant_id, target_table) DO UPDATE SET total = total + 1;";
constexpr const char* kRemoveMapping =
    "UPDATE migration_remap_mapping_counts SET total = total - 1 WHERE migration_run_id = OLD.migration_run_id AND "
    "tenant_id = OLD.tenant_id AND target_table = COALESCE(OLD.target_table, '');";

}  // namespace

void ensureMappingCounts(sqlite::Connection& db) {
    if (db.tableExists("migration_remap_mapping_counts")) return;
    db.execute("CREATE TABLE migration_remap_mapping_counts (migration_run_id TEXT NOT NULL, tenant_id TEXT NOT NULL, "
               "target_table TEXT NOT NULL, total INTEGER NOT NULL, PRIMARY KEY (migration_run_id, tenant_id, target_table))");
    db.execute("INSERT INTO migration_remap_mapping_counts (migration_run_id, tenant_id, target_table, total) "
               "SELECT migration_run_id, tenant_id, COALESCE(target_table, ''), COUNT(*) FROM legacy_migration_mappings "
               "GROUP BY migration_run_id, tenant_id, COALESCE(target_table, '')");
    db.execute(std::string("CREATE TRIGGER IF NOT EXISTS migration_remap_mapping_counts_insert AFTER INSERT ON "
                           "legacy_migration_mappings BEGIN ") + kAddMapping + " END");
    db.execute(std::string("CREATE TRIGGER IF NOT EXISTS migration_remap_mapping_counts_delete AFTER DELETE ON "
                           "legacy_migration_mappings BEGIN ") + kRemoveMapping + " END");
    db.execute(std::string("CREATE TRIGGER IF NOT EXISTS migration_remap_mapping_counts_update AFTER UPDATE OF "
                           "migration_run_id, tenant_id, target_table ON legacy_migration_mappings BEGIN ") +
               kRemoveMapping + " " + kAddMapping + " END");
}

void ensureProposalCounts(sqlite::Connection& db) {
    if (db.tableExists("migration_remap_proposal_counts")) return;
    db.execute("CREATE TABLE migration_remap_proposal_counts (run_id TEXT NOT NULL, status TEXT NOT NULL, "
               "target_table TEXT NOT NULL, selectable INTEGER NOT NULL, total INTEGER NOT NULL, "
               "PRIMARY KEY (run_id, status, target_table, selectable))");
    db.execute("INSERT INTO migration_remap_proposal_counts (run_id, status, target_table, selectable, total) "
               "SELECT run_id, status, target_table, selectable, COUNT(*) FROM migration_remap_proposals "
               "GROUP BY run_id, status, target_table, selectable");
    db.execute(std::string("CREATE TRIGGER IF NOT EXISTS migration_remap_proposal_counts_insert AFTER INSERT ON "
                           "migration_remap_proposals BEGIN ") + kAdd + " END");
    db.execute(std::string("CREATE TRIGGER IF NOT EXISTS migration_remap_proposal_counts_delete AFTER DELETE ON "
                           "migration_remap_proposals BEGIN ") + kRemove + " END");
    db.execute(std::string("CREATE TRIGGER IF NOT EXISTS migration_remap_proposal_counts_update AFTER UPDATE OF run_id, "
                           "status, target_table, selectable ON migration_remap_proposals BEGIN ") +
               kRemove + " " + kAdd + " END");
}

}  // namespace shelvora::remap
