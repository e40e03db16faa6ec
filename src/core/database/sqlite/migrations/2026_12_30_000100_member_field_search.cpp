#include "core/database/sqlite/modules/members/member_field_search.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A search of one member column (name, phone, e-mail, a field of the member type) read every
// member's text; those texts get a trigram index of their own, filled once here.
class MemberFieldSearchMigration final : public SqliteMigration {
public:
    MemberFieldSearchMigration()
        : SqliteMigration("2026_12_30_000100_member_field_search",
                          "Index the members' column texts by trigrams, so that a column search finds any part") {}

protected:
    void runUp(sqlite::Connection& executor) const override { members::ensureMemberFieldSearch(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberFieldSearchMigration)

}  // namespace shelvora::migrations
