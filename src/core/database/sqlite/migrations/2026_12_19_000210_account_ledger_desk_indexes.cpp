#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The accounts desk sums a library's posted ledger rows of a period by direction and category and
// counts the period's rows at every load. Without these indexes each load reads the whole table
// and sorts it by group; with them the sums come from one index alone, already in group order,
// and the count from the narrowest index of the library's dates.
class AccountLedgerDeskIndexesMigration final : public SqliteMigration {
public:
    AccountLedgerDeskIndexesMigration()
        : SqliteMigration("2026_12_19_000210_account_ledger_desk_indexes",
                          "Index the ledger for the desk sums and its row count") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("account_transactions")) return;
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_account_transactions_desk_sums "
            "ON account_transactions (tenant_id, library_id, status, direction, category_name_snapshot, "
            "transaction_type, transaction_date, amount_minor)");
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_account_transactions_desk_count "
            "ON account_transactions (tenant_id, library_id, transaction_date)");
        // A store that keeps planner statistics gets them for the new indexes too; without them the
        // planner would take the sums index for the ledger's newest-first pages and sort every row.
        if (executor.tableExists("sqlite_stat1")) {
            executor.execute("ANALYZE idx_account_transactions_desk_sums");
            executor.execute("ANALYZE idx_account_transactions_desk_count");
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(AccountLedgerDeskIndexesMigration)

}  // namespace shelvora::migrations
