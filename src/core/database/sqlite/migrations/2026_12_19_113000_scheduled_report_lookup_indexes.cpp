#include "core/database/sqlite/migrations/scheduled_report_lookup_indexes.h"
#include "core/database/sqlite/migrations/scheduled_reports_step.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

class ScheduledReportLookupIndexesMigration final : public SqliteMigration {
public:
    ScheduledReportLookupIndexesMigration()
        : SqliteMigration("2026_12_19_113000_scheduled_report_lookup_indexes",
                          "Index scheduled report retries and generated files") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        ensureScheduledReportTables(executor);
        ensureScheduledReportLookupIndexes(executor);
    }
};

}  // namespace

void ensureScheduledReportLookupIndexes(sqlite::Connection& db) {
    db.execute(
        "CREATE INDEX IF NOT EXISTS scheduled_events_run ON scheduled_report_events (run_id, action, error_code)");
    db.execute(
        "CREATE INDEX IF NOT EXISTS scheduled_deliveries_artifact ON scheduled_report_deliveries "
        "(tenant_id, artifact_path)");
}

SHELVORA_SQLITE_MIGRATION_FACTORY(ScheduledReportLookupIndexesMigration)

}  // namespace shelvora::migrations
