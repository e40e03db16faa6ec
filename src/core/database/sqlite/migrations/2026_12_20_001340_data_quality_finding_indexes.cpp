#include "core/database/sqlite/migrations/data_quality_step.h"
#include "core/database/sqlite/modules/data_quality/quality_findings.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Takes away the findings' indexes that no statement reads, at the upgrade rather than at the
// first scan after it; a store that never had them is left as it is.
class DataQualityFindingIndexesMigration final : public SqliteMigration {
public:
    DataQualityFindingIndexesMigration()
        : SqliteMigration("2026_12_20_001340_data_quality_finding_indexes",
                          "Keep only the data quality finding indexes that lookups and removal read") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dataQualityStep(executor);
        data_quality::ensureQualityReviewTables(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(DataQualityFindingIndexesMigration)

}  // namespace shelvora::migrations
