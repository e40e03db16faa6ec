#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The ID proof type is typed in rather than picked from a list. Stored member values stay as
// they are.
class IdProofTypeTextFieldMigration final : public SqliteMigration {
public:
    IdProofTypeTextFieldMigration()
        : SqliteMigration("2026_05_23_000001_id_proof_type_text_field",
                          "Convert ID Proof Type member field from select to text") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("member_type_fields")) return;
        executor.execute(
            "UPDATE member_type_fields SET input_type = ?, options_json = ?, validation_json = ? WHERE field_key = ?",
            {"text", "[]", "{}", "id_proof_type"});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(IdProofTypeTextFieldMigration)

}  // namespace shelvora::migrations
