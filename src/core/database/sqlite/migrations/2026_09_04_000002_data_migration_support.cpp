#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Runs of the local/cloud data transfer with their checkpoints: chunks, key mappings and
// conflicts go with their run. The resume token is only ever stored encrypted.
constexpr std::string_view kDataMigrationSupportStatements[] = {
    "CREATE TABLE IF NOT EXISTS data_migration_runs ("
    "id TEXT PRIMARY KEY, "
    "remote_job_id TEXT, "
    "tenant_id TEXT NOT NULL, "
    "direction TEXT NOT NULL, "
    "protocol_version TEXT NOT NULL, "
    "source_instance_id TEXT NOT NULL, "
    "destination_instance_id TEXT, "
    "status TEXT NOT NULL DEFAULT 'draft', "
    "stage TEXT NOT NULL DEFAULT 'connect', "
    "categories_json TEXT NOT NULL, "
    "library_mappings_json TEXT, "
    "user_mappings_json TEXT, "
    "manifest_checksum TEXT, "
    "resume_token_encrypted TEXT, "
    "expected_records INTEGER NOT NULL DEFAULT 0, "
    "expected_bytes INTEGER NOT NULL DEFAULT 0, "
    "processed_records INTEGER NOT NULL DEFAULT 0, "
    "processed_bytes INTEGER NOT NULL DEFAULT 0, "
    "created_records INTEGER NOT NULL DEFAULT 0, "
    "matched_records INTEGER NOT NULL DEFAULT 0, "
    "skipped_records INTEGER NOT NULL DEFAULT 0, "
    "conflict_count INTEGER NOT NULL DEFAULT 0, "
    "failed_records INTEGER NOT NULL DEFAULT 0, "
    "checkpoint_sequence INTEGER NOT NULL DEFAULT 0, "
    "summary_json TEXT, "
    "failure_code TEXT, "
    "failure_message TEXT, "
    "started_at TEXT, "
    "last_heartbeat_at TEXT, "
    "finished_at TEXT, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS data_migration_runs_remote_job_unique ON data_migration_runs "
    "(remote_job_id)",
    "CREATE INDEX IF NOT EXISTS data_migration_runs_tenant_status ON data_migration_runs "
    "(tenant_id, status, created_at)",

    "CREATE TABLE IF NOT EXISTS data_migration_chunks ("
    "id TEXT PRIMARY KEY, "
    "migration_run_id TEXT NOT NULL, "
    "table_name TEXT NOT NULL, "
    "sequence INTEGER NOT NULL, "
    "cursor_value TEXT, "
    "next_cursor_value TEXT, "
    "record_count INTEGER NOT NULL DEFAULT 0, "
    "byte_size INTEGER NOT NULL DEFAULT 0, "
    "checksum TEXT NOT NULL, "
    "status TEXT NOT NULL DEFAULT 'pending', "
    "attempts INTEGER NOT NULL DEFAULT 0, "
    "payload_path TEXT, "
    "failure_message TEXT, "
    "processed_at TEXT, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, "
    "FOREIGN KEY (migration_run_id) REFERENCES data_migration_runs(id) ON DELETE CASCADE)",
    "CREATE UNIQUE INDEX IF NOT EXISTS data_migration_chunks_sequence_unique ON data_migration_chunks "
    "(migration_run_id, table_name, sequence)",

    "CREATE TABLE IF NOT EXISTS data_migration_mappings ("
    "id TEXT PRIMARY KEY, "
    "migration_run_id TEXT NOT NULL, "
    "table_name TEXT NOT NULL, "
    "source_key_hash TEXT NOT NULL, "
    "destination_id TEXT, "
    "payload_checksum TEXT, "
    "resolution TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, "
    "FOREIGN KEY (migration_run_id) REFERENCES data_migration_runs(id) ON DELETE CASCADE)",
    "CREATE UNIQUE INDEX IF NOT EXISTS data_migration_mapping_unique ON data_migration_mappings "
    "(migration_run_id, table_name, source_key_hash)",

    "CREATE TABLE IF NOT EXISTS data_migration_conflicts ("
    "id TEXT PRIMARY KEY, "
    "migration_run_id TEXT NOT NULL, "
    "table_name TEXT NOT NULL, "
    "source_key_hash TEXT, "
    "code TEXT NOT NULL, "
    "resolution TEXT NOT NULL DEFAULT 'skipped', "
    "safe_message TEXT NOT NULL, "
    "safe_context_json TEXT, "
    "created_at TEXT NOT NULL, "
    "FOREIGN KEY (migration_run_id) REFERENCES data_migration_runs(id) ON DELETE CASCADE)",
    "CREATE INDEX IF NOT EXISTS data_migration_conflicts_run ON data_migration_conflicts "
    "(migration_run_id, code, created_at)",
};

class DataMigrationSupportMigration final : public SqliteMigration {
public:
    DataMigrationSupportMigration()
        : SqliteMigration("2026_09_04_000002_data_migration_support",
                          "Add resumable cloud and standalone migration checkpoints") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        for (const auto statement : kDataMigrationSupportStatements) executor.execute(statement);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(DataMigrationSupportMigration)

}  // namespace shelvora::migrations
