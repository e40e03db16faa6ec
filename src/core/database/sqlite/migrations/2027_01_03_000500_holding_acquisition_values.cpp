#include "core/database/sqlite/modules/collection_items/holding_acquisition_values.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The register's exact "every field" search read each holding of the organization for the vendor
// or source its acquisition defaults keep; the values are kept in a table of their own, filled
// here once from every holding.
class HoldingAcquisitionValuesMigration final : public SqliteMigration {
public:
    HoldingAcquisitionValuesMigration()
        : SqliteMigration("2027_01_03_000500_holding_acquisition_values",
                          "Keep the vendors and sources of the holdings' acquisition defaults by value") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureHoldingAcquisitionValues(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(HoldingAcquisitionValuesMigration)

}  // namespace shelvora::migrations
