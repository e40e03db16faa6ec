#include "core/database/sqlite/modules/collection_items/copy_report_tally.h"
#include "core/database/sqlite/modules/collection_items/copy_report_values.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The counted copies kept per library, status, material type, category and department for the
// collection reports' figures and groups, counted once over the existing copies.
class CopyReportKeptTallyMigration final : public SqliteMigration {
public:
    CopyReportKeptTallyMigration()
        : SqliteMigration("2026_12_20_001111_copy_report_kept_tally",
                          "Keep the counted copies per library, status and holding fields for the collection reports") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        collection::ensureCopyReportValues(executor);
        collection::ensureCopyReportTally(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CopyReportKeptTallyMigration)

}  // namespace shelvora::migrations
