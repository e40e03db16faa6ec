#include "core/database/sqlite/migrations/data_quality_step.h"
#include "core/database/sqlite/modules/data_quality/quality_findings.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The review's counters, paging indexes and live copies' tally, built here once for the rows
// already stored instead of at the first scan's start, which would otherwise index and count a
// million copies while the librarian waits.
class DataQualityScanReadinessMigration final : public SqliteMigration {
public:
    DataQualityScanReadinessMigration()
        : SqliteMigration("2026_12_20_001320_data_quality_scan_readiness",
                          "Index the data quality sources and keep a tally of each library's live copies") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dataQualityStep(executor);
        data_quality::ensureQualityReviewTables(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(DataQualityScanReadinessMigration)

}  // namespace shelvora::migrations
