#include "core/database/sqlite/modules/collection_items/copy_report_values.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The index that adds up a library's counted copies per holding and status for the collection
// reports' figures and groups (with the copies' report values it reads, when a store lacks them).
class CopyReportTallyIndexMigration final : public SqliteMigration {
public:
    CopyReportTallyIndexMigration()
        : SqliteMigration("2026_12_20_001110_copy_report_tally_index",
                          "Index the counted copies by library, holding and status for the collection reports") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureCopyReportValues(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CopyReportTallyIndexMigration)

}  // namespace shelvora::migrations
