#include "core/database/sqlite/modules/collection_items/holding_acquisition_values.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A contains search of the register tested every kept vendor and source of the organization, one
// row per holding; each distinct value is kept once with a trigram index, filled here from the
// kept rows.
class HoldingAcquisitionValueTextsMigration final : public SqliteMigration {
public:
    HoldingAcquisitionValueTextsMigration()
        : SqliteMigration("2027_01_04_000600_holding_acquisition_value_texts",
                          "Index the distinct vendors and sources of the holdings' acquisition defaults by trigram") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureHoldingAcquisitionValues(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(HoldingAcquisitionValueTextsMigration)

}  // namespace shelvora::migrations
