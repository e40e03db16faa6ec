#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A member import matches its rows to stored members by e-mail in any letter case, a batch of
// values at a time: one index probe per value, whatever the number of members.
class MemberImportEmailIndexMigration final : public SqliteMigration {
public:
    MemberImportEmailIndexMigration()
        : SqliteMigration("2026_12_18_000200_member_import_email_index", "Index members by e-mail in any letter case") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("members")) return;
        addMissingColumns(executor, "members", {{"email", "TEXT"}});
        executor.execute("CREATE INDEX IF NOT EXISTS idx_members_tenant_email_lower ON members (tenant_id, LOWER(email))");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberImportEmailIndexMigration)

}  // namespace shelvora::migrations
