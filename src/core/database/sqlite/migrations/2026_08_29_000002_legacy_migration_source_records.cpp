#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A cleaned copy of each legacy source record that no table of this system takes, kept for
// support review.
constexpr std::string_view kLegacyMigrationSourceRecordsStatements[] = {
    "CREATE TABLE IF NOT EXISTS legacy_migration_source_records ("
    "id TEXT PRIMARY KEY, "
    "migration_run_id TEXT NOT NULL, "
    "tenant_id TEXT NOT NULL, "
    "source_table TEXT NOT NULL, "
    "source_key TEXT NOT NULL, "
    "record_json TEXT NOT NULL, "
    "created_at TEXT NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS legacy_migration_source_record_unique ON legacy_migration_source_records "
    "(migration_run_id, source_table, source_key)",
};

class LegacyMigrationSourceRecordsMigration final : public SqliteMigration {
public:
    LegacyMigrationSourceRecordsMigration()
        : SqliteMigration("2026_08_29_000002_legacy_migration_source_records",
                          "Preserve sanitized unsupported legacy records for support review") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        for (const auto statement : kLegacyMigrationSourceRecordsStatements) executor.execute(statement);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(LegacyMigrationSourceRecordsMigration)

}  // namespace shelvora::migrations
