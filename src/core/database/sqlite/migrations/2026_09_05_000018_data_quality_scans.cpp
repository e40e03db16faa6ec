#include "core/database/sqlite/migrations/data_quality_step.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {

void dataQualityStep(sqlite::Connection& db) {
    db.execute(
        "CREATE TABLE IF NOT EXISTS data_quality_scans ("
        "id TEXT PRIMARY KEY, "
        "tenant_id TEXT NOT NULL, "
        "actor_id TEXT NOT NULL, "
        "status TEXT NOT NULL DEFAULT 'running', "
        "phase TEXT NOT NULL DEFAULT 'members', "
        "scope_json TEXT NOT NULL, "
        "cursor TEXT, "
        "processed INTEGER NOT NULL DEFAULT 0, "
        "total INTEGER NOT NULL DEFAULT 0, "
        "error_code TEXT, "
        "completed_at TEXT, "
        "created_at TEXT NOT NULL, "
        "updated_at TEXT NOT NULL)");
    db.execute("CREATE INDEX IF NOT EXISTS dq_scans_actor ON data_quality_scans(tenant_id,actor_id,created_at)");
    // A finding's key hash is kept in data_quality_finding_keys alone, which keeps it unique and
    // finds the finding by key.
    db.execute(
        "CREATE TABLE IF NOT EXISTS data_quality_findings ("
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "scan_id TEXT NOT NULL, "
        "category TEXT NOT NULL, "
        "rule TEXT NOT NULL, "
        "confidence TEXT NOT NULL, "
        "severity TEXT NOT NULL, "
        "minimum_count INTEGER NOT NULL DEFAULT 1, "
        "require_variants INTEGER NOT NULL DEFAULT 0, "
        "record_count INTEGER NOT NULL DEFAULT 0, "
        "has_variants INTEGER NOT NULL DEFAULT 0, "
        "first_variant_hash TEXT NOT NULL, "
        "evidence_json TEXT NOT NULL, "
        "FOREIGN KEY(scan_id) REFERENCES data_quality_scans(id) ON DELETE CASCADE)");
    // A scan's findings are walked in id order; pages list the visible findings from a table of
    // their own.
    db.execute("CREATE INDEX IF NOT EXISTS dq_findings_scan_page ON data_quality_findings(scan_id,id)");
    db.execute(
        "CREATE TABLE IF NOT EXISTS data_quality_finding_keys ("
        "scan_id TEXT NOT NULL, "
        "category TEXT NOT NULL, "
        "rule TEXT NOT NULL, "
        "key_hash TEXT NOT NULL, "
        "finding_id INTEGER NOT NULL, "
        "PRIMARY KEY(scan_id,category,rule,key_hash), "
        "FOREIGN KEY(scan_id) REFERENCES data_quality_scans(id) ON DELETE CASCADE) WITHOUT ROWID");
    // A finding's records are kept in the finding's order, one per entity key; `id` numbers them
    // within their finding in the order they were staged, which the record pages follow.
    db.execute(
        "CREATE TABLE IF NOT EXISTS data_quality_entries ("
        "id INTEGER NOT NULL, "
        "finding_id INTEGER NOT NULL, "
        "entity_key TEXT NOT NULL, "
        "entity_json TEXT NOT NULL, "
        "PRIMARY KEY(finding_id,entity_key), "
        "FOREIGN KEY(finding_id) REFERENCES data_quality_findings(id) ON DELETE CASCADE) WITHOUT ROWID");
    db.execute("CREATE INDEX IF NOT EXISTS dq_entries_page ON data_quality_entries(finding_id,id)");
}

namespace {

class DataQualityMigration final : public SqliteMigration {
public:
    DataQualityMigration()
        : SqliteMigration("2026_09_05_000018_data_quality_scans",
                          "Store scoped data quality scans and paginated evidence") {}

protected:
    void runUp(sqlite::Connection& executor) const override { dataQualityStep(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(DataQualityMigration)

}  // namespace shelvora::migrations
