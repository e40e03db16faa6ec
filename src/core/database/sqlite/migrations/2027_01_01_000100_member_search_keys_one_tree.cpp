#include "core/database/sqlite/modules/members/member_search_upkeep.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The member search's key table (member id -> full-text row) was a rowid table whose primary key
// kept every key a second time in an index of its own: each member written paid a page in both.
// Its rows move into one tree keyed by the member.
class MemberSearchKeysOneTreeMigration final : public SqliteMigration {
public:
    MemberSearchKeysOneTreeMigration()
        : SqliteMigration("2027_01_01_000100_member_search_keys_one_tree",
                          "Keep the member search keys in one tree keyed by the member") {}

protected:
    void runUp(sqlite::Connection& executor) const override { members::keepMemberSearchFtsKeysInOneTree(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberSearchKeysOneTreeMigration)

}  // namespace shelvora::migrations
