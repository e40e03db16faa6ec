#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The expense reports' category filter lists the names a library's expenses carry: with the name
// in an index by library, each name is found by one seek instead of a read of every expense.
class ExpenseCategoryIndexMigration final : public SqliteMigration {
public:
    ExpenseCategoryIndexMigration()
        : SqliteMigration("2026_12_30_000600_expense_category_index",
                          "Index the expenses' category names by organization and library") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("account_expenses")) return;
        executor.execute(
            "CREATE INDEX IF NOT EXISTS account_expenses_scope_category "
            "ON account_expenses(tenant_id, library_id, category_name_snapshot)");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(ExpenseCategoryIndexMigration)

}  // namespace shelvora::migrations
