#include "core/database/sqlite/modules/collection_items/copy_report_values.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A long collection export filtered by status read every copy of the library to test its status;
// an index of the counted copies by library and status finds them alone.
class CopyReportStatusIndexMigration final : public SqliteMigration {
public:
    CopyReportStatusIndexMigration()
        : SqliteMigration("2026_12_31_000300_copy_report_status_index",
                          "Index the counted copies by library and status for long collection exports") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureCopyReportValues(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CopyReportStatusIndexMigration)

}  // namespace shelvora::migrations
