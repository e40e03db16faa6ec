#include <string>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A finding's id is the hash of the run, source record, target record and field, the very columns
// the table's UNIQUE constraint named: its index refused nothing the key did not, and cost every
// finding written one more index write. A table constraint goes only with a rebuild of its table;
// the remap makes the table's indexes, counts and their triggers again when it next opens.
constexpr const char* kKeyOnlyProposals =
    "CREATE TABLE migration_remap_proposals_key_only ("
    "id TEXT PRIMARY KEY, "
    "run_id TEXT NOT NULL, "
    "source_table TEXT NOT NULL, "
    "source_key TEXT NOT NULL, "
    "target_table TEXT NOT NULL, "
    "target_id TEXT, "
    "field TEXT NOT NULL, "
    "current_json TEXT NOT NULL, "
    "proposed_json TEXT NOT NULL, "
    "baseline_json TEXT, "
    "revision TEXT, "
    "status TEXT NOT NULL, "
    "risk TEXT NOT NULL, "
    "selectable INTEGER NOT NULL DEFAULT 0, "
    "reason TEXT, "
    "source_field TEXT, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL)";

constexpr const char* kProposalColumns =
    "id, run_id, source_table, source_key, target_table, target_id, field, current_json, proposed_json, "
    "baseline_json, revision, status, risk, selectable, reason, source_field, created_at, updated_at";

class RemapProposalKeyOnlyMigration final : public SqliteMigration {
public:
    RemapProposalKeyOnlyMigration()
        : SqliteMigration("2026_12_30_000800_remap_proposal_key_only",
                          "Keep remap findings unique by their id alone, so each finding written updates one index less") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("migration_remap_proposals")) return;
        bool constrained = false;
        for (const auto& index : executor.query("PRAGMA index_list(migration_remap_proposals)")) {
            if (index.at("origin") == "u") constrained = true;
        }
        if (!constrained) return;
        executor.execute("DROP TABLE IF EXISTS migration_remap_proposals_key_only");
        executor.execute(kKeyOnlyProposals);
        executor.execute(std::string("INSERT INTO migration_remap_proposals_key_only (") + kProposalColumns +
                         ") SELECT " + kProposalColumns + " FROM migration_remap_proposals");
        executor.execute("DROP TABLE migration_remap_proposals");
        executor.execute("ALTER TABLE migration_remap_proposals_key_only RENAME TO migration_remap_proposals");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(RemapProposalKeyOnlyMigration)

}  // namespace shelvora::migrations
