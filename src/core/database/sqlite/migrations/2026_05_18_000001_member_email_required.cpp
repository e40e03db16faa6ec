#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Members sign in with their own e-mail: it is required for every member type, and the guardian
// fields become optional.
class MemberEmailRequiredMigration final : public SqliteMigration {
public:
    MemberEmailRequiredMigration()
        : SqliteMigration("2026_05_18_000001_member_email_required",
                          "Make Email required for all member types and remove guardian email as a login "
                          "requirement") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (executor.tableExists("member_type_fields")) {
            executor.execute("UPDATE member_type_fields SET required = 1, locked = 1, enabled = 1 WHERE field_key = ?",
                             {"email"});
            executor.execute("UPDATE member_type_fields SET required = 0, locked = 0 WHERE field_key IN (?, ?)",
                             {"guardian_name", "guardian_email"});
        }
        if (executor.tableExists("member_field_values")) {
            executor.execute("UPDATE member_field_values SET required = 1 WHERE field_key = ?", {"email"});
            executor.execute("UPDATE member_field_values SET required = 0 WHERE field_key IN (?, ?)",
                             {"guardian_name", "guardian_email"});
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberEmailRequiredMigration)

}  // namespace shelvora::migrations
