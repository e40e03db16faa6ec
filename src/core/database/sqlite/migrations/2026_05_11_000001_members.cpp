#include "core/database/sqlite/migrations/member_membership_periods_table.h"
#include "core/database/sqlite/migrations/members_table.h"
#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Member accounts: each member has a users row for signing in, a member type and a plan.
class MembersMigration final : public SqliteMigration {
public:
    MembersMigration()
        : SqliteMigration("2026_05_11_000001_members", "Add member accounts and dynamic member field values") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        addMissingColumns(executor, "users", {{"phone_identity", "TEXT"}, {"email_is_virtual", "INTEGER DEFAULT 0"}});

        createMembersTable(executor);
        // A members table of an earlier build may predate these columns.
        addMissingColumns(executor, "members",
                          {{"library_card_number", "TEXT"},
                           {"membership_start_date", "TEXT"},
                           {"membership_expiry_date", "TEXT"},
                           {"membership_auto_renewal", "INTEGER DEFAULT 0"}});

        createMemberDetailTables(executor);
        createMemberMembershipPeriodsTable(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MembersMigration)

}  // namespace shelvora::migrations
