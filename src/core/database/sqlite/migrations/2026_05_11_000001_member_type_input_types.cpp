#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Option fields were once stored with the input type "dropdown"; they are "single_select" now.
class MemberTypeInputTypeCleanupMigration final : public SqliteMigration {
public:
    MemberTypeInputTypeCleanupMigration()
        : SqliteMigration("2026_05_11_000001_member_type_input_types",
                          "Normalize member type option field input types") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("member_type_fields")) return;
        executor.execute("UPDATE member_type_fields SET input_type = ? WHERE input_type = ?",
                         {"single_select", "dropdown"});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberTypeInputTypeCleanupMigration)

}  // namespace shelvora::migrations
