#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The ledger's (organization, library, date) index is where its newest-first listing index
// (organization, library, date, time, id) begins: every read it served, the desk's count of a
// period's edge days and the dashboard's day sums among them, is bounded the same way by the
// listing index, and every ledger row written paid for an entry in both.
class AccountLedgerCountIndexMigration final : public SqliteMigration {
public:
    AccountLedgerCountIndexMigration()
        : SqliteMigration("2026_12_31_001000_account_ledger_count_index",
                          "Drop the ledger's date index the listing index repeats") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dropIndexesIfPresent(executor, {"idx_account_transactions_desk_count"});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(AccountLedgerCountIndexMigration)

}  // namespace shelvora::migrations
