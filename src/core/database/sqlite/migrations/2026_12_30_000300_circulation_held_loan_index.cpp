#include "core/database/sqlite/modules/collection_items/circulation_desk_indexes.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The desk's exceptions list read every loan for the lost, damaged or blocked ones among them;
// those loans get a partial index by opening time.
class CirculationHeldLoanIndexMigration final : public SqliteMigration {
public:
    CirculationHeldLoanIndexMigration()
        : SqliteMigration("2026_12_30_000300_circulation_held_loan_index",
                          "Index the loans held by their status, so the desk's exceptions read only those") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureCirculationHeldLoanIndex(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CirculationHeldLoanIndexMigration)

}  // namespace shelvora::migrations
