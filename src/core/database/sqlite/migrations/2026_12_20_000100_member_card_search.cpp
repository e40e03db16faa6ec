#include "core/database/sqlite/modules/members/member_card_search.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A desk that types part of a card number ("contains") read every member's number; the card
// numbers get a trigram index of their own, filled once here.
class MemberCardSearchMigration final : public SqliteMigration {
public:
    MemberCardSearchMigration()
        : SqliteMigration("2026_12_20_000100_member_card_search",
                          "Index the members' card numbers by trigrams, so that a card search finds any part") {}

protected:
    void runUp(sqlite::Connection& executor) const override { members::ensureMemberCardSearch(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberCardSearchMigration)

}  // namespace shelvora::migrations
