#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The field values' (organization, field, value, member) index held every member's full name,
// e-mail, phone and Member ID values, which every read takes from the member's own columns: four
// entries a member written, in four places of the index. It is made again without them.
class MemberValueIndexOwnFieldsMigration final : public SqliteMigration {
public:
    MemberValueIndexOwnFieldsMigration()
        : SqliteMigration("2026_12_31_000710_member_value_index_own_fields",
                          "Leave the values the member row holds out of the field values' sort index") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("member_field_values")) return;
        executor.execute("DROP INDEX IF EXISTS idx_member_field_values_sort");
        executor.execute(members::memberValueIndexSql());
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberValueIndexOwnFieldsMigration)

}  // namespace shelvora::migrations
