#include "core/database/sqlite/migrations/data_quality_step.h"
#include "core/database/sqlite/modules/data_quality/quality_findings.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Rebuilds the findings' records keyed by finding and entity key, at the upgrade rather than at
// the first scan after it.
class DataQualityEntryKeysMigration final : public SqliteMigration {
public:
    DataQualityEntryKeysMigration()
        : SqliteMigration("2026_12_20_001360_data_quality_entry_keys",
                          "Keep the data quality records keyed by finding and entity") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dataQualityStep(executor);
        data_quality::ensureQualityReviewTables(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(DataQualityEntryKeysMigration)

}  // namespace shelvora::migrations
