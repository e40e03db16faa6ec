#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The accounts desk sums and counts a library's ledger of a period at every load; at half a million
// rows that read alone held the store for half a second. The totals table keeps, per library,
// status, direction, category, type and calendar month ("YYYY-MM"), the sum and number of ledger
// rows, kept by triggers in the same transaction as every write of the ledger, so no write path can
// leave it behind. A period's whole months come from it and only the days at its edges from the
// ledger. The category is stored as '' for none: the desk folds both into the type's label.
constexpr const char* kCreateTotals = R"(CREATE TABLE IF NOT EXISTS account_ledger_totals (
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    status TEXT NOT NULL,
    direction TEXT NOT NULL,
    category_name_snapshot TEXT NOT NULL,
    transaction_type TEXT NOT NULL,
    month TEXT NOT NULL,
    amount_minor INTEGER NOT NULL DEFAULT 0,
    row_count INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (tenant_id, library_id, status, direction, category_name_snapshot, transaction_type, month)
) WITHOUT ROWID)";

constexpr const char* kAddRow =
    "INSERT INTO account_ledger_totals (tenant_id, library_id, status, direction, category_name_snapshot, "
    "transaction_type, month, amount_minor, row_count) VALUES (NEW.tenant_id, NEW.library_id, NEW.status, "
    "NEW.direction, COALESCE(NEW.category_name_snapshot, ''), NEW.transaction_type, substr(NEW.transaction_date, 1, 7), "
    "NEW.amount_minor, 1) ON CONFLICT (tenant_id, library_id, status, direction, category_name_snapshot, "
    "transaction_type, month) DO UPDATE SET "
    "amount_minor = amount_minor + excluded.amount_minor, row_count = row_count + 1;";

#define SHELVORA_OLD_TOTALS_ROW                                                                               \
    "WHERE tenant_id = OLD.tenant_id AND library_id = OLD.library_id AND status = OLD.status AND "             \
    "direction = OLD.direction AND category_name_snapshot = COALESCE(OLD.category_name_snapshot, '') AND "     \
    "transaction_type = OLD.transaction_type AND month = substr(OLD.transaction_date, 1, 7)"

// A group left without rows goes, so the desk never lists an empty category.
constexpr const char* kRemoveRow =
    "UPDATE account_ledger_totals SET amount_minor = amount_minor - OLD.amount_minor, row_count = row_count - 1 "
    SHELVORA_OLD_TOTALS_ROW "; DELETE FROM account_ledger_totals " SHELVORA_OLD_TOTALS_ROW " AND row_count <= 0;";

#undef SHELVORA_OLD_TOTALS_ROW

class AccountLedgerTotalsMigration final : public SqliteMigration {
public:
    AccountLedgerTotalsMigration()
        : SqliteMigration("2026_12_19_000220_account_ledger_totals",
                          "Keep per-library ledger totals and index the invoices' balances for the desk") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("account_transactions")) return;
        executor.execute(kCreateTotals);
        executor.execute("DELETE FROM account_ledger_totals");
        executor.execute(
            "INSERT INTO account_ledger_totals (tenant_id, library_id, status, direction, category_name_snapshot, "
            "transaction_type, month, amount_minor, row_count) SELECT tenant_id, library_id, status, direction, "
            "COALESCE(category_name_snapshot, ''), transaction_type, substr(transaction_date, 1, 7), SUM(amount_minor), "
            "COUNT(*) FROM account_transactions GROUP BY 1, 2, 3, 4, 5, 6, 7");
        executor.execute(std::string("CREATE TRIGGER IF NOT EXISTS account_ledger_totals_insert AFTER INSERT ON "
                                     "account_transactions BEGIN ") +
                         kAddRow + " END");
        executor.execute(std::string("CREATE TRIGGER IF NOT EXISTS account_ledger_totals_delete AFTER DELETE ON "
                                     "account_transactions BEGIN ") +
                         kRemoveRow + " END");
        executor.execute(std::string("CREATE TRIGGER IF NOT EXISTS account_ledger_totals_update AFTER UPDATE OF "
                                     "tenant_id, library_id, status, direction, category_name_snapshot, "
                                     "transaction_type, transaction_date, amount_minor ON account_transactions BEGIN ") +
                         kRemoveRow + " " + kAddRow + " END");
        if (executor.tableExists("account_invoices")) {
            // The amount due of a library, with or without a period, from the index alone.
            executor.execute(
                "CREATE INDEX IF NOT EXISTS account_invoice_scope_date_balance "
                "ON account_invoices(tenant_id, library_id, invoice_date, status, balance_minor)");
            if (executor.tableExists("sqlite_stat1")) executor.execute("ANALYZE account_invoice_scope_date_balance");
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(AccountLedgerTotalsMigration)

}  // namespace shelvora::migrations
