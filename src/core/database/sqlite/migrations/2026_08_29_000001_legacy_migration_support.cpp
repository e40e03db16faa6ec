#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// One row per analysed or migrated legacy source file, one per source record and the row it became,
// and the messages of a run. A source file is migrated at most once per organization.
constexpr std::string_view kLegacyMigrationSupportStatements[] = {
    "CREATE TABLE IF NOT EXISTS legacy_migration_runs ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "source_fingerprint TEXT NOT NULL, "
    "source_file_name TEXT NOT NULL, "
    "source_size INTEGER NOT NULL, "
    "schema_fingerprint TEXT NOT NULL, "
    "legacy_family TEXT NOT NULL, "
    "engine_version TEXT NOT NULL, "
    "status TEXT NOT NULL DEFAULT 'analyzed', "
    "source_counts_json TEXT, "
    "migrated_counts_json TEXT, "
    "warning_count INTEGER NOT NULL DEFAULT 0, "
    "error_count INTEGER NOT NULL DEFAULT 0, "
    "report_json TEXT, "
    "started_by TEXT, "
    "started_at TEXT NOT NULL, "
    "completed_at TEXT, "
    "failed_at TEXT, "
    "failure_reason TEXT, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS legacy_migration_source_unique ON legacy_migration_runs "
    "(tenant_id, source_fingerprint)",
    "CREATE INDEX IF NOT EXISTS legacy_migration_runs_status ON legacy_migration_runs "
    "(tenant_id, library_id, status, started_at)",

    "CREATE TABLE IF NOT EXISTS legacy_migration_mappings ("
    "id TEXT PRIMARY KEY, "
    "migration_run_id TEXT NOT NULL, "
    "tenant_id TEXT NOT NULL, "
    "source_table TEXT NOT NULL, "
    "source_key TEXT NOT NULL, "
    "target_table TEXT, "
    "target_id TEXT, "
    "outcome TEXT NOT NULL, "
    "warning_code TEXT, "
    "metadata_json TEXT, "
    "created_at TEXT NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS legacy_migration_mapping_unique ON legacy_migration_mappings "
    "(migration_run_id, source_table, source_key, target_table)",
    "CREATE INDEX IF NOT EXISTS legacy_migration_mapping_target ON legacy_migration_mappings "
    "(tenant_id, target_table, target_id)",

    "CREATE TABLE IF NOT EXISTS legacy_migration_messages ("
    "id TEXT PRIMARY KEY, "
    "migration_run_id TEXT NOT NULL, "
    "severity TEXT NOT NULL, "
    "code TEXT NOT NULL, "
    "source_table TEXT, "
    "source_key TEXT, "
    "message TEXT NOT NULL, "
    "details_json TEXT, "
    "created_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS legacy_migration_messages_run ON legacy_migration_messages "
    "(migration_run_id, severity, code)",
};

class LegacyMigrationSupportMigration final : public SqliteMigration {
public:
    LegacyMigrationSupportMigration()
        : SqliteMigration("2026_08_29_000001_legacy_migration_support",
                          "Add traceable and idempotent legacy migration support") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        for (const auto statement : kLegacyMigrationSupportStatements) executor.execute(statement);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(LegacyMigrationSupportMigration)

}  // namespace shelvora::migrations
