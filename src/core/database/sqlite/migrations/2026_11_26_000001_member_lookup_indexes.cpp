#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The probes of a member save: a login e-mail in any letter case (also the range that a generated
// address's taken serials are read from), a login phone identity, and a member ID in any letter
// case within the organization. Each is one index look-up, whatever the number of members.
class MemberLookupIndexesMigration final : public SqliteMigration {
public:
    MemberLookupIndexesMigration()
        : SqliteMigration("2026_11_26_000001_member_lookup_indexes",
                          "Index member logins by e-mail and phone identity and members by Member ID") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        addMissingColumns(executor, "users", {{"phone_identity", "TEXT"}});
        executor.execute("CREATE INDEX IF NOT EXISTS idx_users_email_lower ON users (LOWER(email))");
        executor.execute("CREATE INDEX IF NOT EXISTS idx_users_phone_identity ON users (phone_identity)");
        if (!executor.tableExists("members")) return;
        addMissingColumns(executor, "members", {{"library_card_number", "TEXT"}});
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_members_tenant_member_id_lower "
            "ON members (tenant_id, LOWER(library_card_number))");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberLookupIndexesMigration)

}  // namespace shelvora::migrations
