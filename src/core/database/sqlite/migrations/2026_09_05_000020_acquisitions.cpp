#include <string_view>

#include "core/database/sqlite/migrations/acquisitions_step.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Money columns hold integer minor units beside their currency code; acquisition_operations keeps
// the payload hash and stored response that a retried command replays.
constexpr std::string_view kAcquisitionsStatements[] = {
    "CREATE TABLE IF NOT EXISTS acquisition_settings ("
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "allow_self_approval INTEGER NOT NULL DEFAULT 0, "
    "budget_policy TEXT NOT NULL DEFAULT 'hard', "
    "version INTEGER NOT NULL DEFAULT 1, "
    "created_at TEXT, "
    "updated_at TEXT, "
    "PRIMARY KEY (tenant_id, library_id))",

    "CREATE TABLE IF NOT EXISTS acquisition_vendors ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "name TEXT NOT NULL, "
    "email TEXT, "
    "phone TEXT, "
    "address TEXT, "
    "notes TEXT, "
    "active INTEGER NOT NULL DEFAULT 1, "
    "version INTEGER NOT NULL DEFAULT 1, "
    "created_by TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS acquisition_vendor_name ON acquisition_vendors "
    "(tenant_id, library_id, name, id)",
    // The lists show the newest first: each list's order is read from an index, so a page stops
    // after its rows instead of sorting the library's whole list.
    "CREATE INDEX IF NOT EXISTS acquisition_vendor_created ON acquisition_vendors "
    "(tenant_id, library_id, created_at, id)",

    "CREATE TABLE IF NOT EXISTS acquisition_budgets ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "name TEXT NOT NULL, "
    "currency_code TEXT NOT NULL, "
    "period_start TEXT NOT NULL, "
    "period_end TEXT NOT NULL, "
    "allocated_minor INTEGER NOT NULL, "
    "committed_minor INTEGER NOT NULL DEFAULT 0, "
    "received_minor INTEGER NOT NULL DEFAULT 0, "
    "active INTEGER NOT NULL DEFAULT 1, "
    "version INTEGER NOT NULL DEFAULT 1, "
    "created_by TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS acquisition_budget_period ON acquisition_budgets "
    "(tenant_id, library_id, currency_code, period_start, period_end, id)",

    "CREATE TABLE IF NOT EXISTS acquisition_documents ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "kind TEXT NOT NULL, "
    "number TEXT NOT NULL, "
    "title TEXT NOT NULL, "
    "status TEXT NOT NULL, "
    "currency_code TEXT NOT NULL, "
    "total_minor INTEGER NOT NULL, "
    "vendor_id TEXT, "
    "budget_id TEXT, "
    "source_request_id TEXT UNIQUE, "
    "order_id TEXT, "
    "expense_id TEXT UNIQUE, "
    "document_date TEXT, "
    "due_date TEXT, "
    "notes TEXT, "
    "vendor_snapshot_json TEXT, "
    "version INTEGER NOT NULL DEFAULT 1, "
    "created_by TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, "
    "UNIQUE (tenant_id, library_id, kind, number, vendor_id))",
    "CREATE INDEX IF NOT EXISTS acquisition_document_scope ON acquisition_documents "
    "(tenant_id, library_id, kind, status, id)",
    "CREATE INDEX IF NOT EXISTS acquisition_document_title ON acquisition_documents "
    "(tenant_id, library_id, kind, title, id)",
    "CREATE INDEX IF NOT EXISTS acquisition_document_created ON acquisition_documents "
    "(tenant_id, library_id, kind, created_at, id)",

    "CREATE TABLE IF NOT EXISTS acquisition_lines ("
    "id TEXT PRIMARY KEY, "
    "document_id TEXT NOT NULL, "
    "title TEXT NOT NULL, "
    "isbn TEXT, "
    "material_type_key TEXT NOT NULL, "
    "quantity INTEGER NOT NULL, "
    "unit_amount_minor INTEGER NOT NULL, "
    "received_quantity INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS acquisition_line_document ON acquisition_lines (document_id, id)",

    "CREATE TABLE IF NOT EXISTS acquisition_receipts ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "order_id TEXT NOT NULL, "
    "received_date TEXT NOT NULL, "
    "reference TEXT, "
    "notes TEXT, "
    "version INTEGER NOT NULL DEFAULT 1, "
    "created_by TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS acquisition_receipt_scope ON acquisition_receipts "
    "(tenant_id, library_id, order_id, id)",
    "CREATE INDEX IF NOT EXISTS acquisition_receipt_created ON acquisition_receipts "
    "(tenant_id, library_id, created_at, id)",

    "CREATE TABLE IF NOT EXISTS acquisition_receipt_lines ("
    "id TEXT PRIMARY KEY, "
    "receipt_id TEXT NOT NULL, "
    "order_line_id TEXT NOT NULL, "
    "title TEXT NOT NULL, "
    "accepted_quantity INTEGER NOT NULL, "
    "rejected_quantity INTEGER NOT NULL, "
    "handed_off_quantity INTEGER NOT NULL DEFAULT 0, "
    "unit_amount_minor INTEGER NOT NULL, "
    "UNIQUE (receipt_id, order_line_id))",

    "CREATE TABLE IF NOT EXISTS acquisition_handoffs ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "receipt_line_id TEXT NOT NULL, "
    "library_catalog_id TEXT NOT NULL, "
    "quantity INTEGER NOT NULL, "
    "created_by TEXT NOT NULL, "
    "created_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS acquisition_handoff_line ON acquisition_handoffs (receipt_line_id, id)",

    "CREATE TABLE IF NOT EXISTS acquisition_events ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "entity_type TEXT NOT NULL, "
    "entity_id TEXT NOT NULL, "
    "action TEXT NOT NULL, "
    "actor_id TEXT NOT NULL, "
    "reason TEXT, "
    "snapshot_json TEXT, "
    "created_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS acquisition_event_scope ON acquisition_events "
    "(tenant_id, library_id, entity_type, entity_id, id)",
    "CREATE INDEX IF NOT EXISTS acquisition_event_created ON acquisition_events "
    "(tenant_id, library_id, created_at, id)",

    "CREATE TABLE IF NOT EXISTS acquisition_operations ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "actor_id TEXT NOT NULL, "
    "idempotency_key TEXT NOT NULL, "
    "payload_hash TEXT NOT NULL, "
    "response_json TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "UNIQUE (tenant_id, library_id, actor_id, idempotency_key))",
};

class AcquisitionMigration final : public SqliteMigration {
public:
    AcquisitionMigration()
        : SqliteMigration("2026_09_05_000020_acquisitions",
                          "Scoped procurement documents, budgets, receiving and catalog handoffs") {}

protected:
    void runUp(sqlite::Connection& executor) const override { ensureAcquisitionTables(executor); }
};

}  // namespace

void ensureAcquisitionTables(sqlite::Connection& db) {
    for (const auto statement : kAcquisitionsStatements) db.execute(statement);
}

SHELVORA_SQLITE_MIGRATION_FACTORY(AcquisitionMigration)

}  // namespace shelvora::migrations
