#include "core/database/sqlite/modules/members/member_search_upkeep.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A member "contains" search must find any part of a name or number; the word index of older
// builds found word starts only. The index is rebuilt once here, at the opening, rather than at
// the first search of a session.
class MemberSearchTrigramMigration final : public SqliteMigration {
public:
    MemberSearchTrigramMigration()
        : SqliteMigration("2026_12_18_000110_member_search_trigram",
                          "Index the member search text by trigrams, so that contains finds any part") {}

protected:
    void runUp(sqlite::Connection& executor) const override { members::rebuildWordMemberSearchFts(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberSearchTrigramMigration)

}  // namespace shelvora::migrations
