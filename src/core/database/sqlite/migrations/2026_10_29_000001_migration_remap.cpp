#include <string_view>

#include "core/database/sqlite/migrations/migration_remap_step.h"
#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Legacy tables that link their rows to a transfer job; a table that does not exist yet is passed
// over.
constexpr std::string_view kTransferJobTables[] = {"legacy_migration_runs", "legacy_migration_mappings"};

constexpr std::string_view kMigrationRemapStatements[] = {
    "CREATE TABLE IF NOT EXISTS migration_remap_runs ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "actor_id TEXT NOT NULL, "
    "legacy_run_id TEXT NOT NULL, "
    "source_fingerprint TEXT NOT NULL, "
    "source_file_name TEXT NOT NULL, "
    "idempotency_key TEXT NOT NULL, "
    "status TEXT NOT NULL, "
    "next_sequence INTEGER NOT NULL DEFAULT 0, "
    "processed INTEGER NOT NULL DEFAULT 0, "
    "total INTEGER NOT NULL DEFAULT 0, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, "
    "UNIQUE (tenant_id, library_id, idempotency_key))",
    "CREATE INDEX IF NOT EXISTS migration_remap_run_scope ON migration_remap_runs "
    "(tenant_id, library_id, created_at)",

    "CREATE TABLE IF NOT EXISTS migration_remap_sources ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "run_id TEXT NOT NULL, "
    "sequence INTEGER NOT NULL, "
    "ordinal INTEGER NOT NULL, "
    "record_key TEXT NOT NULL, "
    "record_json TEXT NOT NULL, "
    "batch_hash TEXT NOT NULL, "
    "processed INTEGER NOT NULL DEFAULT 0, "
    "UNIQUE (run_id, sequence, ordinal), "
    "UNIQUE (run_id, record_key))",

    "CREATE TABLE IF NOT EXISTS migration_remap_batches ("
    "run_id TEXT NOT NULL, "
    "sequence INTEGER NOT NULL, "
    "batch_hash TEXT NOT NULL, "
    "final_batch INTEGER NOT NULL, "
    "PRIMARY KEY (run_id, sequence))",

    "CREATE TABLE IF NOT EXISTS migration_remap_aliases ("
    "run_id TEXT NOT NULL, "
    "target_table TEXT NOT NULL, "
    "lookup TEXT NOT NULL, "
    "alias_hash TEXT NOT NULL, "
    "source_table TEXT NOT NULL, "
    "source_key TEXT NOT NULL, "
    "target_id TEXT NOT NULL, "
    "PRIMARY KEY (run_id, target_table, lookup, alias_hash, source_table, source_key))",
    "CREATE INDEX IF NOT EXISTS migration_remap_alias_lookup ON migration_remap_aliases "
    "(run_id, target_table, lookup, alias_hash)",

    "CREATE INDEX IF NOT EXISTS migration_remap_source_cursor ON migration_remap_sources (run_id, processed, id)",

    "CREATE TABLE IF NOT EXISTS migration_remap_proposals ("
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
    "updated_at TEXT NOT NULL, "
    "UNIQUE (run_id, source_table, source_key, target_table, target_id, field))",

    "CREATE TABLE IF NOT EXISTS migration_remap_previews ("
    "id TEXT PRIMARY KEY, "
    "run_id TEXT NOT NULL, "
    "actor_id TEXT NOT NULL, "
    "confirmation_code TEXT NOT NULL, "
    "snapshot_json TEXT NOT NULL, "
    "expires_at TEXT NOT NULL, "
    "applied_at TEXT, "
    "request_id TEXT, "
    "result_json TEXT, "
    "created_at TEXT NOT NULL, "
    "UNIQUE (run_id, request_id))",

    "CREATE TABLE IF NOT EXISTS migration_remap_audit ("
    "id TEXT PRIMARY KEY, "
    "run_id TEXT NOT NULL, "
    "proposal_id TEXT NOT NULL, "
    "preview_id TEXT NOT NULL, "
    "actor_id TEXT NOT NULL, "
    "target_table TEXT NOT NULL, "
    "target_id TEXT NOT NULL, "
    "field TEXT NOT NULL, "
    "before_json TEXT NOT NULL, "
    "after_json TEXT NOT NULL, "
    "outcome TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "UNIQUE (preview_id, proposal_id))",
    "CREATE INDEX IF NOT EXISTS migration_remap_audit_page ON migration_remap_audit (run_id, created_at, id)",

    "CREATE TABLE IF NOT EXISTS migration_remap_baselines ("
    "legacy_run_id TEXT NOT NULL, "
    "target_table TEXT NOT NULL, "
    "target_id TEXT NOT NULL, "
    "field TEXT NOT NULL, "
    "value_json TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, "
    "PRIMARY KEY (legacy_run_id, target_table, target_id, field))",
};

class MigrationRemapMigration final : public SqliteMigration {
public:
    MigrationRemapMigration()
        : SqliteMigration("2026_10_29_000001_migration_remap", "Add selective migration remap proposals and audit") {}

protected:
    void runUp(sqlite::Connection& executor) const override { ensureMigrationRemapTables(executor); }
};

}  // namespace

void ensureMigrationRemapTables(sqlite::Connection& db) {
    for (const auto table : kTransferJobTables) addMissingColumns(db, table, {{"transfer_job_id", "TEXT"}});
    for (const auto statement : kMigrationRemapStatements) db.execute(statement);
}

SHELVORA_SQLITE_MIGRATION_FACTORY(MigrationRemapMigration)

}  // namespace shelvora::migrations
