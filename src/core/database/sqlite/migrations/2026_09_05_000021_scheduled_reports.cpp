#include <string_view>

#include "core/database/sqlite/migrations/scheduled_reports_step.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The references declare no cascade: a schedule or run with dependent rows cannot be deleted
// where the connection enforces foreign keys.
constexpr std::string_view kScheduledReportsStatements[] = {
    "CREATE TABLE IF NOT EXISTS scheduled_reports ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "owner_id TEXT NOT NULL, "
    "name TEXT NOT NULL, "
    "saved_view_id TEXT NOT NULL, "
    "saved_view_version INTEGER NOT NULL, "
    "module TEXT NOT NULL, "
    "report_key TEXT NOT NULL, "
    "configuration_json TEXT NOT NULL, "
    "library_ids_json TEXT NOT NULL, "
    "recipient_ids_json TEXT NOT NULL, "
    "recurrence_json TEXT NOT NULL, "
    "period_policy_json TEXT NOT NULL, "
    "timezone TEXT NOT NULL, "
    "format TEXT NOT NULL, "
    "delivery TEXT NOT NULL, "
    "locale TEXT NOT NULL DEFAULT 'en', "
    "export_options_json TEXT, "
    "retention_days INTEGER NOT NULL DEFAULT 30, "
    "enabled INTEGER NOT NULL DEFAULT 1, "
    "next_run_at TEXT, "
    "version INTEGER NOT NULL DEFAULT 1, "
    "creation_key TEXT NOT NULL, "
    "last_run_at TEXT, "
    "last_status TEXT, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, "
    "UNIQUE (tenant_id, owner_id, creation_key))",
    "CREATE INDEX IF NOT EXISTS scheduled_reports_due ON scheduled_reports (enabled, next_run_at)",
    "CREATE INDEX IF NOT EXISTS scheduled_reports_owner ON scheduled_reports (tenant_id, owner_id, updated_at)",

    "CREATE TABLE IF NOT EXISTS scheduled_report_runs ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "schedule_id TEXT NOT NULL, "
    "scheduled_for TEXT, "
    "\"trigger\" TEXT NOT NULL, "
    "request_key TEXT, "
    "snapshot_json TEXT NOT NULL, "
    "status TEXT NOT NULL, "
    "attempts INTEGER NOT NULL DEFAULT 0, "
    "missed_windows INTEGER NOT NULL DEFAULT 0, "
    "lease_until TEXT, "
    "started_at TEXT, "
    "completed_at TEXT, "
    "error_code TEXT, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, "
    "UNIQUE (schedule_id, scheduled_for), "
    "UNIQUE (schedule_id, request_key), "
    "FOREIGN KEY (schedule_id) REFERENCES scheduled_reports(id))",
    "CREATE INDEX IF NOT EXISTS scheduled_runs_scope ON scheduled_report_runs (tenant_id, schedule_id, created_at)",
    "CREATE INDEX IF NOT EXISTS scheduled_runs_status ON scheduled_report_runs (status, created_at)",

    "CREATE TABLE IF NOT EXISTS scheduled_report_deliveries ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "run_id TEXT NOT NULL, "
    "recipient_id TEXT NOT NULL, "
    "library_ids_json TEXT NOT NULL, "
    "status TEXT NOT NULL, "
    "email_status TEXT NOT NULL, "
    "artifact_path TEXT, "
    "filename TEXT, "
    "mime TEXT, "
    "format TEXT NOT NULL, "
    "size_bytes INTEGER, "
    "sha256 TEXT, "
    "row_count INTEGER, "
    "generated_at TEXT, "
    "expires_at TEXT, "
    "error_code TEXT, "
    "email_claimed_at TEXT, "
    "email_sent_at TEXT, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, "
    "UNIQUE (run_id, recipient_id), "
    "FOREIGN KEY (run_id) REFERENCES scheduled_report_runs(id))",
    "CREATE INDEX IF NOT EXISTS scheduled_deliveries_recipient ON scheduled_report_deliveries "
    "(tenant_id, recipient_id, created_at)",
    "CREATE INDEX IF NOT EXISTS scheduled_deliveries_expiry ON scheduled_report_deliveries (status, expires_at)",

    "CREATE TABLE IF NOT EXISTS scheduled_report_events ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "schedule_id TEXT NOT NULL, "
    "run_id TEXT, "
    "delivery_id TEXT, "
    "actor_id TEXT, "
    "action TEXT NOT NULL, "
    "error_code TEXT, "
    "created_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS scheduled_events_scope ON scheduled_report_events "
    "(tenant_id, schedule_id, created_at)",
};

class ScheduledReportingMigration final : public SqliteMigration {
public:
    ScheduledReportingMigration()
        : SqliteMigration("2026_09_05_000021_scheduled_reports",
                          "Private scheduled report snapshots, occurrences and deliveries") {}

protected:
    void runUp(sqlite::Connection& executor) const override { ensureScheduledReportTables(executor); }
};

}  // namespace

void ensureScheduledReportTables(sqlite::Connection& db) {
    for (const auto statement : kScheduledReportsStatements) db.execute(statement);
}

SHELVORA_SQLITE_MIGRATION_FACTORY(ScheduledReportingMigration)

}  // namespace shelvora::migrations
