#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The member list searches and sorts by the visible Member ID, so the member row carries a copy
// of that field's value.
class MemberVisibleIdIndexMigration final : public SqliteMigration {
public:
    MemberVisibleIdIndexMigration()
        : SqliteMigration("2026_05_22_000004_member_visible_id_index",
                          "Denormalize visible Member ID for fast member table search and sort") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("members")) return;
        addMissingColumns(executor, "members", {{"library_card_number", "TEXT"}});

        if (executor.tableExists("member_field_values")) {
            // Blank counts as missing: white space of any kind around nothing.
            executor.execute(
                "UPDATE members SET library_card_number = ("
                "SELECT v.display_value FROM member_field_values v "
                "WHERE v.member_id = members.id AND v.field_key = ? ORDER BY v.rowid LIMIT 1) "
                "WHERE library_card_number IS NULL "
                "OR TRIM(library_card_number, ' ' || char(9) || char(10) || char(11) || char(12) || char(13)) = ''",
                {"library_card_number"});
        }

        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_members_tenant_member_id_sort "
            "ON members (tenant_id, library_card_number, created_at, id)");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberVisibleIdIndexMigration)

}  // namespace shelvora::migrations
