#include "core/database/sqlite/migrations/data_quality_step.h"
#include "core/database/sqlite/modules/data_quality/quality_findings.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Rebuilds the findings without their copy of the key hash, which the keys' table holds, at the
// upgrade rather than at the first scan after it.
class DataQualityFindingKeyHashesMigration final : public SqliteMigration {
public:
    DataQualityFindingKeyHashesMigration()
        : SqliteMigration("2026_12_20_001380_data_quality_finding_key_hashes",
                          "Keep the data quality key hashes in the keys table alone") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dataQualityStep(executor);
        data_quality::ensureQualityReviewTables(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(DataQualityFindingKeyHashesMigration)

}  // namespace shelvora::migrations
