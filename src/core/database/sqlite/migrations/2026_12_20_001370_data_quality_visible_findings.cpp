#include "core/database/sqlite/migrations/data_quality_step.h"
#include "core/database/sqlite/modules/data_quality/quality_findings.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Takes away the visible findings' index by scan and finding, at the upgrade rather than at the
// first scan after it; the visible findings stay, kept by category.
class DataQualityVisibleFindingsMigration final : public SqliteMigration {
public:
    DataQualityVisibleFindingsMigration()
        : SqliteMigration("2026_12_20_001370_data_quality_visible_findings",
                          "Keep the visible data quality findings by category alone") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dataQualityStep(executor);
        data_quality::ensureQualityReviewTables(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(DataQualityVisibleFindingsMigration)

}  // namespace shelvora::migrations
