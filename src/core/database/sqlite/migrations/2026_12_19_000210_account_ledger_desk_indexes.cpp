#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The accounts desk sums a library's posted ledger rows of a period by direction and category at
// every load. Without this index each load reads the whole table and sorts it by group; with it
// the sums come from the index alone, already in group order.
class AccountLedgerDeskIndexesMigration final : public SqliteMigration {
public:
    AccountLedgerDeskIndexesMigration()
        : SqliteMigration("2026_12_19_000210_account_ledger_desk_indexes",
                          "Index the posted ledger by library, direction and category for the desk sums") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("account_transactions")) return;
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_account_transactions_desk_sums "
            "ON account_transactions (tenant_id, library_id, status, direction, category_name_snapshot, "
            "transaction_type, transaction_date, amount_minor)");
        // A store that keeps planner statistics gets them for the new index too; without them the
        // planner would take it for the ledger's newest-first pages as well and sort every row.
        if (executor.tableExists("sqlite_stat1")) executor.execute("ANALYZE idx_account_transactions_desk_sums");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(AccountLedgerDeskIndexesMigration)

}  // namespace shelvora::migrations
