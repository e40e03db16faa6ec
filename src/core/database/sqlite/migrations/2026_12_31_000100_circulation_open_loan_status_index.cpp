#include "core/database/sqlite/modules/collection_items/circulation_desk_indexes.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The desk summary's counts of open, due and overdue loans read each open loan's row for its
// status; an index of the open loans holding the status answers them alone.
class CirculationOpenLoanStatusIndexMigration final : public SqliteMigration {
public:
    CirculationOpenLoanStatusIndexMigration()
        : SqliteMigration("2026_12_31_000100_circulation_open_loan_status_index",
                          "Index the open loans with their status, so the desk summary counts them from the index") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        collection::ensureCirculationOpenLoanStatusIndex(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CirculationOpenLoanStatusIndexMigration)

}  // namespace shelvora::migrations
