#include "core/database/sqlite/modules/visitors/visitor_visit_tally.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The register's page total counted every visit of the library at each load (two million index
// entries at library scale): a tally kept by triggers answers it, an existing store's visits
// counted once here. A search's total counts the found members' visits by member with the deletion
// mark, and the guests' texts from an index of the few visits that have them.
class VisitorRegisterTotalsMigration final : public SqliteMigration {
public:
    VisitorRegisterTotalsMigration()
        : SqliteMigration("2026_12_20_000300_visitor_register_totals",
                          "Keep a tally of each library's visits; index member and guest visits for search totals") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("visitor_visits")) return;
        visitors::ensureVisitorVisitTally(executor);
        executor.execute(
            "CREATE INDEX IF NOT EXISTS visitor_visit_scope_member_live ON visitor_visits (tenant_id, library_id, "
            "member_id, deleted_at)");
        executor.execute(
            "CREATE INDEX IF NOT EXISTS visitor_visit_scope_guest_text ON visitor_visits (tenant_id, library_id, "
            "deleted_at, guest_name, guest_phone, member_id, entered_at, visitor_type, purpose, exited_at) "
            "WHERE guest_name IS NOT NULL OR guest_phone IS NOT NULL");
        if (executor.tableExists("sqlite_stat1")) {
            executor.execute("ANALYZE visitor_visit_scope_member_live");
            executor.execute("ANALYZE visitor_visit_scope_guest_text");
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(VisitorRegisterTotalsMigration)

}  // namespace shelvora::migrations
