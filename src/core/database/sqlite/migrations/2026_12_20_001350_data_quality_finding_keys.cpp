#include "core/database/sqlite/migrations/data_quality_step.h"
#include "core/database/sqlite/modules/data_quality/quality_findings.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Moves the findings' keys into a table of their own and rebuilds the findings without their
// unique key, at the upgrade rather than at the first scan after it.
class DataQualityFindingKeysMigration final : public SqliteMigration {
public:
    DataQualityFindingKeysMigration()
        : SqliteMigration("2026_12_20_001350_data_quality_finding_keys",
                          "Keep the data quality finding keys in a table of their own") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dataQualityStep(executor);
        data_quality::ensureQualityReviewTables(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(DataQualityFindingKeysMigration)

}  // namespace shelvora::migrations
