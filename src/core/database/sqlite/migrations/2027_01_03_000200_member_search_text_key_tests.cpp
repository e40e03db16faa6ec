#include "core/database/sqlite/modules/members/member_field_search.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The triggers that write the members' search texts tested each row's field against a list of
// keys, which the engine builds as a temporary table at every run: five a member created. They
// test the keys one by one now; the texts stay as they are.
class MemberSearchTextKeyTestsMigration final : public SqliteMigration {
public:
    MemberSearchTextKeyTestsMigration()
        : SqliteMigration("2027_01_03_000200_member_search_text_key_tests",
                          "Test the member search texts' field keys without a temporary table per row") {}

protected:
    void runUp(sqlite::Connection& executor) const override { members::refreshMemberSearchTextTriggers(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberSearchTextKeyTestsMigration)

}  // namespace shelvora::migrations
