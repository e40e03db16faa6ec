#include "core/database/sqlite/migrations/librarian_permission_grant.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The visitor register: entries and exits of members and guests, what happened during a visit,
// and the trail of corrections. A member may have only one open visit per library: the store
// writes open_member_key while the visit is open and clears it on exit.
constexpr std::string_view kVisitorManagerStatements[] = {
    R"(CREATE TABLE IF NOT EXISTS visitor_visits (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    visitor_type TEXT NOT NULL,
    member_id TEXT,
    guest_name TEXT,
    guest_phone TEXT,
    purpose TEXT NOT NULL DEFAULT 'other',
    notes TEXT,
    entered_at TEXT NOT NULL,
    exited_at TEXT,
    entry_method TEXT NOT NULL,
    exit_method TEXT,
    created_by TEXT,
    exited_by TEXT,
    updated_by TEXT,
    deleted_by TEXT,
    deleted_at TEXT,
    open_member_key TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))",
    "CREATE UNIQUE INDEX IF NOT EXISTS visitor_visit_one_open_member ON visitor_visits(open_member_key) "
    "WHERE open_member_key IS NOT NULL",
    "CREATE INDEX IF NOT EXISTS visitor_visit_scope_entry ON visitor_visits(tenant_id, library_id, entered_at DESC, id)",
    "CREATE INDEX IF NOT EXISTS visitor_visit_scope_open ON visitor_visits(tenant_id, library_id, exited_at, entered_at)",
    "CREATE INDEX IF NOT EXISTS visitor_visit_scope_member_entry "
    "ON visitor_visits(tenant_id, library_id, member_id, entered_at DESC)",
    "CREATE INDEX IF NOT EXISTS visitor_visit_scope_type_entry "
    "ON visitor_visits(tenant_id, library_id, visitor_type, entered_at DESC)",
    "CREATE INDEX IF NOT EXISTS visitor_visit_scope_purpose_entry "
    "ON visitor_visits(tenant_id, library_id, purpose, entered_at DESC)",

    R"(CREATE TABLE IF NOT EXISTS visitor_visit_activities (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    visit_id TEXT NOT NULL,
    activity_type TEXT NOT NULL,
    source_type TEXT,
    source_id TEXT,
    metadata_json TEXT,
    occurred_at TEXT NOT NULL,
    created_by TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))",
    // One activity of a kind per source record (a loan, a reading-room session).
    "CREATE UNIQUE INDEX IF NOT EXISTS visitor_activity_source_unique "
    "ON visitor_visit_activities(tenant_id, source_type, source_id, activity_type) WHERE source_id IS NOT NULL",
    "CREATE INDEX IF NOT EXISTS visitor_activity_visit_time ON visitor_visit_activities(visit_id, occurred_at)",

    R"(CREATE TABLE IF NOT EXISTS visitor_visit_audits (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    visit_id TEXT NOT NULL,
    action TEXT NOT NULL,
    before_json TEXT,
    after_json TEXT,
    reason TEXT,
    actor_id TEXT,
    occurred_at TEXT NOT NULL
))",
    "CREATE INDEX IF NOT EXISTS visitor_audit_visit_time ON visitor_visit_audits(visit_id, occurred_at)",
    "CREATE INDEX IF NOT EXISTS visitor_audit_scope_time ON visitor_visit_audits(tenant_id, library_id, occurred_at DESC)",
};

class VisitorManagerMigration final : public SqliteMigration {
public:
    VisitorManagerMigration()
        : SqliteMigration("2026_08_21_000001_visitor_manager",
                          "Add library-scoped visitor visits, activities, and correction audits") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        for (auto statement : kVisitorManagerStatements) executor.execute(statement);
        grantLibrarianPermissionKeys(executor, {"menu.visitor_manager.view", "menu.visitor_reports.view",
                                                "visitors.view", "visitors.entry.record", "visitors.exit.record",
                                                "visitors.reports.view"});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(VisitorManagerMigration)

}  // namespace shelvora::migrations
