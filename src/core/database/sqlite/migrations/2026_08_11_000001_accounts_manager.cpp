#include <string>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The accounts ledger of an organization and its libraries: categories, invoices with their items
// and payments, donations, expenses, the ledger transactions they post, the documents generated
// for them and their events. Money columns ("_minor") hold integer counts of the row currency's
// minor unit.

constexpr std::string_view kCreateCategories = R"(CREATE TABLE IF NOT EXISTS account_categories (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT,
    kind TEXT NOT NULL,
    name TEXT NOT NULL,
    description TEXT,
    is_system INTEGER NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1,
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_by TEXT,
    updated_by TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))";

constexpr std::string_view kCreateInvoices = R"(CREATE TABLE IF NOT EXISTS account_invoices (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    invoice_number TEXT NOT NULL,
    member_id TEXT,
    party_name TEXT NOT NULL,
    party_contact TEXT,
    invoice_date TEXT NOT NULL,
    due_date TEXT,
    currency_code TEXT NOT NULL,
    subtotal_minor INTEGER NOT NULL,
    charge_minor INTEGER NOT NULL DEFAULT 0,
    discount_minor INTEGER NOT NULL DEFAULT 0,
    total_minor INTEGER NOT NULL,
    paid_minor INTEGER NOT NULL DEFAULT 0,
    balance_minor INTEGER NOT NULL,
    status TEXT NOT NULL DEFAULT 'unpaid',
    source_type TEXT,
    source_id TEXT,
    description TEXT NOT NULL,
    notes TEXT,
    reference TEXT,
    idempotency_key TEXT,
    version INTEGER NOT NULL DEFAULT 1,
    created_by TEXT NOT NULL,
    updated_by TEXT NOT NULL,
    cancelled_by TEXT,
    cancelled_at TEXT,
    cancellation_reason TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))";

constexpr std::string_view kCreateInvoiceItems = R"(CREATE TABLE IF NOT EXISTS account_invoice_items (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    invoice_id TEXT NOT NULL,
    category_id TEXT,
    category_name_snapshot TEXT,
    description TEXT NOT NULL,
    quantity INTEGER NOT NULL DEFAULT 1,
    unit_amount_minor INTEGER NOT NULL,
    total_minor INTEGER NOT NULL,
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))";

constexpr std::string_view kCreatePayments = R"(CREATE TABLE IF NOT EXISTS account_payments (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    invoice_id TEXT NOT NULL,
    payment_date TEXT NOT NULL,
    amount_minor INTEGER NOT NULL,
    currency_code TEXT NOT NULL,
    method TEXT NOT NULL,
    reference TEXT,
    notes TEXT,
    status TEXT NOT NULL DEFAULT 'recorded',
    idempotency_key TEXT,
    received_by TEXT NOT NULL,
    reversed_by TEXT,
    reversed_at TEXT,
    reversal_reason TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))";

// Donations and expenses share one layout; donations alone describe donated items, between the
// currency and the method.
constexpr std::string_view kEntryHead = R"(
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    transaction_date TEXT NOT NULL,
    category_id TEXT,
    category_name_snapshot TEXT NOT NULL,
    party_name TEXT NOT NULL,
    party_contact TEXT,
    description TEXT NOT NULL,
    amount_minor INTEGER NOT NULL,
    currency_code TEXT NOT NULL,)";
constexpr std::string_view kDonationItemColumns = R"(
    donation_kind TEXT NOT NULL DEFAULT 'monetary',
    item_type TEXT,
    quantity INTEGER,)";
constexpr std::string_view kEntryTail = R"(
    method TEXT NOT NULL,
    reference TEXT,
    notes TEXT,
    source_type TEXT,
    source_id TEXT,
    idempotency_key TEXT,
    status TEXT NOT NULL DEFAULT 'recorded',
    version INTEGER NOT NULL DEFAULT 1,
    created_by TEXT NOT NULL,
    updated_by TEXT NOT NULL,
    cancelled_by TEXT,
    cancelled_at TEXT,
    cancellation_reason TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))";

constexpr std::string_view kCreateTransactions = R"(CREATE TABLE IF NOT EXISTS account_transactions (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    transaction_type TEXT NOT NULL,
    direction TEXT NOT NULL,
    amount_minor INTEGER NOT NULL,
    currency_code TEXT NOT NULL,
    transaction_date TEXT NOT NULL,
    category_id TEXT,
    category_name_snapshot TEXT,
    party_type TEXT,
    party_id TEXT,
    party_name_snapshot TEXT,
    source_type TEXT NOT NULL,
    source_id TEXT NOT NULL,
    description TEXT NOT NULL,
    reference TEXT,
    status TEXT NOT NULL DEFAULT 'posted',
    responsible_by TEXT NOT NULL,
    occurred_at TEXT NOT NULL,
    reversal_of_id TEXT,
    cancelled_by TEXT,
    cancelled_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))";

constexpr std::string_view kCreateDocuments = R"(CREATE TABLE IF NOT EXISTS account_documents (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    document_type TEXT NOT NULL,
    document_number TEXT NOT NULL,
    source_type TEXT NOT NULL,
    source_id TEXT NOT NULL,
    template_key TEXT NOT NULL,
    template_version INTEGER NOT NULL DEFAULT 1,
    snapshot_json TEXT NOT NULL,
    generated_by TEXT NOT NULL,
    generated_at TEXT NOT NULL,
    last_regenerated_by TEXT,
    last_regenerated_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))";

constexpr std::string_view kCreateEvents = R"(CREATE TABLE IF NOT EXISTS account_events (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    event_type TEXT NOT NULL,
    source_type TEXT NOT NULL,
    source_id TEXT NOT NULL,
    responsible_by TEXT NOT NULL,
    reason TEXT,
    before_json TEXT,
    after_json TEXT,
    correlation_key TEXT,
    occurred_at TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))";

// The donations or expenses table ("donations" or "expenses") with its two indexes.
void createLedgerEntryTable(sqlite::Connection& db, std::string_view word, bool withItemColumns) {
    const std::string table = "account_" + std::string(word);
    std::string create = "CREATE TABLE IF NOT EXISTS " + table + " (";
    create += kEntryHead;
    if (withItemColumns) create += kDonationItemColumns;
    create += kEntryTail;
    db.execute(create);
    db.execute("CREATE INDEX IF NOT EXISTS " + table + "_scope_date ON " + table +
               "(tenant_id, library_id, transaction_date DESC, id)");
    db.execute("CREATE UNIQUE INDEX IF NOT EXISTS " + table + "_idempotency_unique ON " + table +
               "(tenant_id, idempotency_key) WHERE idempotency_key IS NOT NULL");
}

class AccountsManagerMigration final : public SqliteMigration {
public:
    AccountsManagerMigration()
        : SqliteMigration("2026_08_11_000001_accounts_manager",
                          "Add tenant and library scoped Accounts Manager records") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        auto& db = executor;
        db.execute(kCreateCategories);
        db.execute(
            "CREATE UNIQUE INDEX IF NOT EXISTS account_category_scope_name_unique "
            "ON account_categories(tenant_id, library_id, kind, name)");
        db.execute(
            "CREATE INDEX IF NOT EXISTS account_category_scope_kind_active "
            "ON account_categories(tenant_id, library_id, kind, is_active)");

        db.execute(kCreateInvoices);
        db.execute(
            "CREATE UNIQUE INDEX IF NOT EXISTS account_invoice_scope_number_unique "
            "ON account_invoices(tenant_id, library_id, invoice_number)");
        db.execute(
            "CREATE UNIQUE INDEX IF NOT EXISTS account_invoice_idempotency_unique "
            "ON account_invoices(tenant_id, idempotency_key) WHERE idempotency_key IS NOT NULL");
        db.execute(
            "CREATE INDEX IF NOT EXISTS account_invoice_scope_date "
            "ON account_invoices(tenant_id, library_id, invoice_date DESC, id)");
        db.execute(
            "CREATE INDEX IF NOT EXISTS account_invoice_scope_status_due "
            "ON account_invoices(tenant_id, library_id, status, due_date)");

        db.execute(kCreateInvoiceItems);
        db.execute(
            "CREATE INDEX IF NOT EXISTS account_invoice_item_invoice_order "
            "ON account_invoice_items(invoice_id, sort_order)");

        db.execute(kCreatePayments);
        db.execute(
            "CREATE UNIQUE INDEX IF NOT EXISTS account_payment_idempotency_unique "
            "ON account_payments(tenant_id, idempotency_key) WHERE idempotency_key IS NOT NULL");
        db.execute(
            "CREATE INDEX IF NOT EXISTS account_payment_invoice_status_date "
            "ON account_payments(invoice_id, status, payment_date)");

        createLedgerEntryTable(db, "donations", true);
        createLedgerEntryTable(db, "expenses", false);

        db.execute(kCreateTransactions);
        db.execute(
            "CREATE INDEX IF NOT EXISTS account_transaction_scope_date "
            "ON account_transactions(tenant_id, library_id, transaction_date DESC, occurred_at DESC, id)");
        db.execute(
            "CREATE INDEX IF NOT EXISTS account_transaction_scope_source "
            "ON account_transactions(tenant_id, source_type, source_id)");

        db.execute(kCreateDocuments);
        db.execute(
            "CREATE UNIQUE INDEX IF NOT EXISTS account_document_scope_number_unique "
            "ON account_documents(tenant_id, library_id, document_type, document_number)");
        db.execute(
            "CREATE UNIQUE INDEX IF NOT EXISTS account_document_source_unique "
            "ON account_documents(tenant_id, library_id, document_type, source_type, source_id)");

        db.execute(kCreateEvents);
        db.execute(
            "CREATE INDEX IF NOT EXISTS account_event_source_time "
            "ON account_events(tenant_id, library_id, source_type, source_id, occurred_at DESC)");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(AccountsManagerMigration)

}  // namespace shelvora::migrations
