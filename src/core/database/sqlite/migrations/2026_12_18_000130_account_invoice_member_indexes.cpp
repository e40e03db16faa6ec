#include "core/database/sqlite/migrations/account_invoice_member_sql.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A member's invoices are read on every return and renewal (the security deposit) and for each
// reminder (the open balance); the notification pass reads the open member charges made since
// its last run. Without these indexes each of them walks the organization's invoices.
class AccountInvoiceMemberIndexesMigration final : public SqliteMigration {
public:
    AccountInvoiceMemberIndexesMigration()
        : SqliteMigration("2026_12_18_000130_account_invoice_member_indexes",
                          "Index account invoices by member and open member charges by creation time") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_account_invoices_tenant_member "
            "ON account_invoices (tenant_id, member_id, library_id, status)");
        executor.execute(std::string("CREATE INDEX IF NOT EXISTS idx_account_invoices_open_member_charges "
                                     "ON account_invoices (tenant_id, created_at) WHERE ") +
                         account_invoice_sql::kOpenMemberCharge);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(AccountInvoiceMemberIndexesMigration)

}  // namespace shelvora::migrations
