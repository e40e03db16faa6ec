#include "core/database/sqlite/modules/members/member_field_search.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The field values of the member's own columns (name, e-mail, phone) and of the Member ID were
// indexed as well, though no search reads them there: every member written paid for them. The
// triggers now leave them out; the rows already there are dropped as their values change.
class MemberValueSearchKeysMigration final : public SqliteMigration {
public:
    MemberValueSearchKeysMigration()
        : SqliteMigration("2026_12_30_000600_member_value_search_keys",
                          "Stop indexing the member field values that no column search reads") {}

protected:
    void runUp(sqlite::Connection& executor) const override { members::refreshMemberValueSearchTriggers(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberValueSearchKeysMigration)

}  // namespace shelvora::migrations
