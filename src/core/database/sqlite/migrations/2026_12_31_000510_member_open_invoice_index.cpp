#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A member's deletion once made an invoice index by member alone, for its check of unpaid
// invoices, the first time it ran: it built that index over every invoice inside the deletion,
// and each invoice written since paid for an entry in it. The check now reads the invoices of the
// member's organization through the (organization, member) index the accounts keep.
class MemberOpenInvoiceIndexMigration final : public SqliteMigration {
public:
    MemberOpenInvoiceIndexMigration()
        : SqliteMigration("2026_12_31_000510_member_open_invoice_index",
                          "Drop the invoice index by member alone that member deletions made") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = "
                                 "'idx_account_invoices_tenant_member'")) {
            return;
        }
        executor.execute("DROP INDEX IF EXISTS idx_account_invoices_member_status");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberOpenInvoiceIndexMigration)

}  // namespace shelvora::migrations
