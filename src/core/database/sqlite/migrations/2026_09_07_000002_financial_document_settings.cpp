#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The layout and wording of printed financial documents: one row per organization and scope. The
// accent colour, established year and stamp columns are added by the migrations that follow.
constexpr std::string_view kCreateFinancialDocumentSettings =
    R"(CREATE TABLE IF NOT EXISTS financial_document_settings (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT,
    scope_key TEXT NOT NULL DEFAULT 'tenant',
    template_key TEXT NOT NULL DEFAULT 'financial_standard',
    template_version INTEGER NOT NULL DEFAULT 2,
    page_format TEXT NOT NULL DEFAULT 'a4',
    organization_address TEXT,
    tax_identifier TEXT,
    registration_number TEXT,
    payment_terms TEXT,
    signatory_name TEXT,
    signatory_title TEXT,
    signature_image_reference TEXT,
    footer_text TEXT,
    collection_number_prefix TEXT NOT NULL DEFAULT 'COL',
    refund_number_prefix TEXT NOT NULL DEFAULT 'CRN',
    reversal_document_mode TEXT NOT NULL DEFAULT 'credit_note',
    updated_by TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))";

class FinancialDocumentSettingsMigration final : public SqliteMigration {
public:
    FinancialDocumentSettingsMigration()
        : SqliteMigration("2026_09_07_000002_financial_document_settings",
                          "Add tenant scoped settings for versioned financial documents") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        executor.execute(kCreateFinancialDocumentSettings);
        executor.execute(
            "CREATE UNIQUE INDEX IF NOT EXISTS financial_document_settings_scope_unique "
            "ON financial_document_settings(tenant_id, scope_key)");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(FinancialDocumentSettingsMigration)

}  // namespace shelvora::migrations
