#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Two indexes no read uses, which every book typed in and every imported row paid for:
// - the holdings by organization and department: reports test the department on holdings found by
//   their key or read it from the copies' tally, and the filter's options come from the tally;
// - the live copies by organization and exact accession number: every accession read is planned
//   on the library accession indexes; the register's exact search across the organization walks
//   the organization's entries of the live one whether this index is there or not.
class HoldingDepartmentAndExactAccessionIndexesMigration final : public SqliteMigration {
public:
    HoldingDepartmentAndExactAccessionIndexesMigration()
        : SqliteMigration("2026_12_31_001100_holding_department_and_exact_accession_indexes",
                          "Drop the holding department and organization exact accession indexes no read uses") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dropIndexesIfPresent(executor, {"collection_department_lookup", "copies_register_accession_exact"});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(HoldingDepartmentAndExactAccessionIndexesMigration)

}  // namespace shelvora::migrations
