#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A page of a needle that many members share walks the creation order and tests each member's
// search text. Newest first, the matches can lie tens of thousands of members in; with the text in
// the order's index the walk reads that index alone instead of each member's row.
class MemberCreatedSearchIndexMigration final : public SqliteMigration {
public:
    MemberCreatedSearchIndexMigration()
        : SqliteMigration("2026_12_20_000930_member_created_search_index",
                          "Index members' search text in the creation order") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("members")) return;
        addMissingColumns(executor, "members", {{"search_index", "TEXT"}});
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_members_tenant_created_search ON members (tenant_id, created_at, id, "
            "search_index)");
        if (executor.tableExists("sqlite_stat1")) executor.execute("ANALYZE idx_members_tenant_created_search");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberCreatedSearchIndexMigration)

}  // namespace shelvora::migrations
