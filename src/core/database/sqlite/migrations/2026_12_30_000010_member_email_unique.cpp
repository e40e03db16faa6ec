#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Members sign in with their e-mail, so every stored member type keeps it unique, as new types do.
class MemberEmailUniqueMigration final : public SqliteMigration {
public:
    MemberEmailUniqueMigration()
        : SqliteMigration("2026_12_30_000010_member_email_unique", "Keep Email unique for every member type") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("member_type_fields")) return;
        executor.execute(
            "UPDATE member_type_fields SET validation_json = CASE "
            "WHEN json_valid(validation_json) AND json_type(validation_json) = 'object' "
            "THEN json_set(validation_json, '$.unique', json('true')) ELSE json_object('unique', json('true')) END "
            "WHERE field_key = ?",
            {"email"});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberEmailUniqueMigration)

}  // namespace shelvora::migrations
