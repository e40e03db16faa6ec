#include "core/database/sqlite/modules/members/member_search_renames.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A renamed member type or plan left its members' search texts holding the old name, so the
// members list still found them by it and not by the new one. From now on a rename is noted by
// triggers and its members' texts follow; the types and plans renamed before are noted here (a
// look at each one's members, up to the first stale text), and their texts are written again in
// short batches after the upgrade, before the first search that reads them.
class MemberSearchRenamedNamesMigration final : public SqliteMigration {
public:
    MemberSearchRenamedNamesMigration()
        : SqliteMigration("2027_01_01_000400_member_search_renamed_names",
                          "Follow renamed member types and plans in their members' search texts") {}

protected:
    void runUp(sqlite::Connection& executor) const override { members::noteStaleMemberSearchNames(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberSearchRenamedNamesMigration)

}  // namespace shelvora::migrations
