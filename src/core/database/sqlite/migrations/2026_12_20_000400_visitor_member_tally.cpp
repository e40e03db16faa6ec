#include "core/database/sqlite/modules/visitors/visitor_visit_tally.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A register search for a common name found tens of thousands of members and counted each one's
// visits (half a million index entries) at every load. Each member's live visits are kept by
// triggers instead, the existing ones counted once here; the found members are read from one
// index of their name and card number.
class VisitorMemberTallyMigration final : public SqliteMigration {
public:
    VisitorMemberTallyMigration()
        : SqliteMigration("2026_12_20_000400_visitor_member_tally",
                          "Keep a tally of each member's visits; index member names with card numbers") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (executor.tableExists("visitor_visits")) visitors::ensureVisitorMemberVisitTally(executor);
        if (executor.tableExists("members")) {
            executor.execute(
                "CREATE INDEX IF NOT EXISTS idx_members_tenant_name_card ON members (tenant_id, full_name, "
                "library_card_number, id)");
            if (executor.tableExists("sqlite_stat1")) executor.execute("ANALYZE idx_members_tenant_name_card");
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(VisitorMemberTallyMigration)

}  // namespace shelvora::migrations
