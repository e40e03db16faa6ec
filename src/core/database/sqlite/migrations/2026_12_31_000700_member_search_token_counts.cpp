#include "core/database/sqlite/modules/members/member_text_indexes.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The member search indexes kept a table of every row's token counts, read only to rank matches by
// relevance, which no member search does; each member written, edited or deleted paid a page in
// each of the three. They are rebuilt once without it, each as one merged segment.
class MemberSearchTokenCountsMigration final : public SqliteMigration {
public:
    MemberSearchTokenCountsMigration()
        : SqliteMigration("2026_12_31_000700_member_search_token_counts",
                          "Rebuild the member search indexes without their token-count tables") {}

protected:
    void runUp(sqlite::Connection& executor) const override { members::dropMemberSearchTokenCounts(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberSearchTokenCountsMigration)

}  // namespace shelvora::migrations
