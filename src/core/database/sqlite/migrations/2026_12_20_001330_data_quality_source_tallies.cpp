#include "core/database/sqlite/migrations/data_quality_step.h"
#include "core/database/sqlite/modules/data_quality/quality_findings.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The tallies of each library's members and catalogue records that a scan's start reads, counted
// here once for the rows already stored instead of at the first start after the upgrade.
class DataQualitySourceTalliesMigration final : public SqliteMigration {
public:
    DataQualitySourceTalliesMigration()
        : SqliteMigration("2026_12_20_001330_data_quality_source_tallies",
                          "Keep a tally of each library's members and catalogue records for the data quality scans") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dataQualityStep(executor);
        data_quality::ensureQualityReviewTables(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(DataQualitySourceTalliesMigration)

}  // namespace shelvora::migrations
