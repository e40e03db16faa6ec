#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Every member written paid for an entry in the (organization, created, id) index, which is where
// the (organization, created, id, search text) index begins: that one serves each of its reads in
// the same order. Dropped only where the longer one is in place.
class MemberCreatedOrderIndexMigration final : public SqliteMigration {
public:
    MemberCreatedOrderIndexMigration()
        : SqliteMigration("2026_12_31_000500_member_created_order_index",
                          "Drop the member creation-order index the creation-order search-text index begins with") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = "
                                 "'idx_members_tenant_created_search'")) {
            return;
        }
        executor.execute("DROP INDEX IF EXISTS idx_members_tenant_created_stable");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberCreatedOrderIndexMigration)

}  // namespace shelvora::migrations
