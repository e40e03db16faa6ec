#include <string_view>

#include "core/database/sqlite/migrations/interlibrary_loans_step.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Money columns hold integer minor units beside their currency code; ill_operations keeps the
// payload hash and stored response that a retried command replays.
constexpr std::string_view kInterlibraryLoansStatements[] = {
    "CREATE TABLE IF NOT EXISTS ill_settings ("
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "enabled INTEGER NOT NULL DEFAULT 1, "
    "request_validity_days INTEGER NOT NULL DEFAULT 30, "
    "default_due_days INTEGER NOT NULL DEFAULT 21, "
    "allow_renewals INTEGER NOT NULL DEFAULT 1, "
    "maximum_renewals INTEGER NOT NULL DEFAULT 1, "
    "renewal_approval_required INTEGER NOT NULL DEFAULT 1, "
    "default_borrowing_fee_minor INTEGER NOT NULL DEFAULT 0, "
    "default_lending_fee_minor INTEGER NOT NULL DEFAULT 0, "
    "default_shipping_fee_minor INTEGER NOT NULL DEFAULT 0, "
    "currency_code TEXT NOT NULL DEFAULT 'USD', "
    "default_carrier TEXT, "
    "tracking_number_required INTEGER NOT NULL DEFAULT 0, "
    "notification_events_json TEXT, "
    "version INTEGER NOT NULL DEFAULT 1, "
    "created_at TEXT, "
    "updated_at TEXT, "
    "PRIMARY KEY (tenant_id, library_id))",

    "CREATE TABLE IF NOT EXISTS ill_partners ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "name TEXT NOT NULL, "
    "code TEXT NOT NULL, "
    "contact_person TEXT, "
    "email TEXT, "
    "phone TEXT, "
    "address TEXT, "
    "website TEXT, "
    "notes TEXT, "
    "active INTEGER NOT NULL DEFAULT 1, "
    "version INTEGER NOT NULL DEFAULT 1, "
    "created_by TEXT NOT NULL, "
    "updated_by TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, "
    "UNIQUE (tenant_id, library_id, code))",
    "CREATE INDEX IF NOT EXISTS ill_partner_search ON ill_partners (tenant_id, library_id, active, name, id)",

    "CREATE TABLE IF NOT EXISTS ill_requests ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "request_number TEXT NOT NULL, "
    "direction TEXT NOT NULL, "
    "partner_id TEXT NOT NULL, "
    "catalog_id TEXT, "
    "copy_id TEXT, "
    "member_id TEXT, "
    "circulation_transaction_id TEXT, "
    "item_title TEXT NOT NULL, "
    "item_identifier TEXT, "
    "quantity INTEGER NOT NULL DEFAULT 1, "
    "required_by TEXT, "
    "due_date TEXT, "
    "priority TEXT NOT NULL DEFAULT 'normal', "
    "status TEXT NOT NULL DEFAULT 'draft', "
    "renewal_count INTEGER NOT NULL DEFAULT 0, "
    "lending_conditions TEXT, "
    "notes TEXT, "
    "completed_at TEXT, "
    "cancelled_at TEXT, "
    "version INTEGER NOT NULL DEFAULT 1, "
    "created_by TEXT NOT NULL, "
    "updated_by TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, "
    "UNIQUE (tenant_id, library_id, request_number))",
    "CREATE INDEX IF NOT EXISTS ill_request_worklist ON ill_requests "
    "(tenant_id, library_id, direction, status, created_at, id)",
    "CREATE INDEX IF NOT EXISTS ill_request_due ON ill_requests (tenant_id, library_id, due_date, status, id)",
    // A partner's requests (the partner filter and the partner's detail), and each direction's
    // list in its default order, newest first.
    "CREATE INDEX IF NOT EXISTS ill_request_partner ON ill_requests (tenant_id, library_id, partner_id, created_at)",
    "CREATE INDEX IF NOT EXISTS ill_request_created ON ill_requests "
    "(tenant_id, library_id, direction, created_at DESC, id)",

    "CREATE TABLE IF NOT EXISTS ill_shipments ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "request_id TEXT NOT NULL, "
    "shipment_type TEXT NOT NULL, "
    "direction TEXT NOT NULL, "
    "status TEXT NOT NULL DEFAULT 'pending', "
    "carrier TEXT, "
    "tracking_number TEXT, "
    "shipment_date TEXT, "
    "expected_arrival_date TEXT, "
    "actual_arrival_date TEXT, "
    "notes TEXT, "
    "version INTEGER NOT NULL DEFAULT 1, "
    "created_by TEXT NOT NULL, "
    "updated_by TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS ill_shipment_worklist ON ill_shipments "
    "(tenant_id, library_id, status, expected_arrival_date, id)",
    "CREATE INDEX IF NOT EXISTS ill_shipment_created ON ill_shipments (tenant_id, library_id, created_at DESC, id)",
    "CREATE INDEX IF NOT EXISTS ill_shipment_request ON ill_shipments (tenant_id, library_id, request_id, created_at)",

    "CREATE TABLE IF NOT EXISTS ill_renewals ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "request_id TEXT NOT NULL, "
    "requested_due_date TEXT NOT NULL, "
    "approved_due_date TEXT, "
    "status TEXT NOT NULL DEFAULT 'requested', "
    "reason TEXT, "
    "decided_by TEXT, "
    "decided_at TEXT, "
    "version INTEGER NOT NULL DEFAULT 1, "
    "created_by TEXT NOT NULL, "
    "updated_by TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS ill_renewal_worklist ON ill_renewals "
    "(tenant_id, library_id, status, created_at, id)",
    "CREATE INDEX IF NOT EXISTS ill_renewal_request ON ill_renewals (tenant_id, library_id, request_id, created_at)",

    "CREATE TABLE IF NOT EXISTS ill_fees ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "request_id TEXT NOT NULL, "
    "fee_type TEXT NOT NULL, "
    "amount_minor INTEGER NOT NULL, "
    "currency_code TEXT NOT NULL, "
    "status TEXT NOT NULL DEFAULT 'unpaid', "
    "payment_reference TEXT, "
    "account_record_id TEXT, "
    "paid_date TEXT, "
    "notes TEXT, "
    "version INTEGER NOT NULL DEFAULT 1, "
    "created_by TEXT NOT NULL, "
    "updated_by TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS ill_fee_worklist ON ill_fees (tenant_id, library_id, status, created_at, id)",
    "CREATE INDEX IF NOT EXISTS ill_fee_created ON ill_fees (tenant_id, library_id, created_at DESC, id)",
    "CREATE INDEX IF NOT EXISTS ill_fee_request ON ill_fees (tenant_id, library_id, request_id, created_at)",

    "CREATE TABLE IF NOT EXISTS ill_events ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT NOT NULL, "
    "request_id TEXT, "
    "entity_type TEXT NOT NULL, "
    "entity_id TEXT NOT NULL, "
    "action TEXT NOT NULL, "
    "actor_id TEXT NOT NULL, "
    "previous_json TEXT, "
    "current_json TEXT, "
    "notes TEXT, "
    "created_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS ill_event_request ON ill_events (tenant_id, library_id, request_id, id)",
    // The history list, newest first, of one library.
    "CREATE INDEX IF NOT EXISTS ill_event_scope ON ill_events (tenant_id, library_id, id)",

    "CREATE TABLE IF NOT EXISTS ill_operations ("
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

class InterlibraryLoansMigration final : public SqliteMigration {
public:
    InterlibraryLoansMigration()
        : SqliteMigration("2026_09_06_000001_interlibrary_loans",
                          "Interlibrary loan requests, partners, shipments, renewals, fees and history") {}

protected:
    void runUp(sqlite::Connection& executor) const override { ensureInterlibraryLoanTables(executor); }
};

}  // namespace

void ensureInterlibraryLoanTables(sqlite::Connection& db) {
    for (const auto statement : kInterlibraryLoansStatements) db.execute(statement);
}

SHELVORA_SQLITE_MIGRATION_FACTORY(InterlibraryLoansMigration)

}  // namespace shelvora::migrations
