#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Lookups of the accounts ledger across an organization's libraries: the documents of one source
// (a record's detail, regeneration), and the newest invoice and document number of one kind, from
// which the next number is taken so that numbers made in one millisecond never collide.
class AccountLedgerLookupIndexesMigration final : public SqliteMigration {
public:
    AccountLedgerLookupIndexesMigration()
        : SqliteMigration("2026_11_25_000001_account_ledger_lookup_indexes",
                          "Index account documents by source and ledger numbers by organization") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        executor.execute(
            "CREATE INDEX IF NOT EXISTS account_document_tenant_source "
            "ON account_documents(tenant_id, source_type, source_id)");
        executor.execute(
            "CREATE INDEX IF NOT EXISTS account_document_tenant_type_number "
            "ON account_documents(tenant_id, document_type, document_number)");
        executor.execute(
            "CREATE INDEX IF NOT EXISTS account_invoice_tenant_number "
            "ON account_invoices(tenant_id, invoice_number)");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(AccountLedgerLookupIndexesMigration)

}  // namespace shelvora::migrations
