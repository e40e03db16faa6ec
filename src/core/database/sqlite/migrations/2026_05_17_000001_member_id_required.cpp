#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Every member type asks for the Member ID, and members cannot leave it out.
class MemberIdRequiredMigration final : public SqliteMigration {
public:
    MemberIdRequiredMigration()
        : SqliteMigration("2026_05_17_000001_member_id_required", "Make Member ID required for all member types") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (executor.tableExists("member_type_fields")) {
            executor.execute(
                "UPDATE member_type_fields SET label = ?, required = 1, locked = 1, enabled = 1 WHERE field_key = ?",
                {"Member ID", "library_card_number"});
        }
        if (executor.tableExists("member_field_values")) {
            executor.execute("UPDATE member_field_values SET label = ?, required = 1 WHERE field_key = ?",
                             {"Member ID", "library_card_number"});
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberIdRequiredMigration)

}  // namespace shelvora::migrations
