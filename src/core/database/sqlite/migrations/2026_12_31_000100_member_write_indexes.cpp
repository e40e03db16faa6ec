#include <string>
#include <variant>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Every member written paid for two index entries no read needs: the (organization, created)
// index is the first part of the (organization, created, id) one, which serves each of its reads,
// and the uniqueness index of field values held an entry for every value, though only the values
// that must be unique carry one to compare (the others are NULL, and NULLs never collide).
class MemberWriteIndexesMigration final : public SqliteMigration {
public:
    MemberWriteIndexesMigration()
        : SqliteMigration("2026_12_31_000100_member_write_indexes",
                          "Drop the member creation-time index another covers; index only the field values that must be unique") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        executor.execute("DROP INDEX IF EXISTS idx_members_tenant_created");
        if (!executor.tableExists("member_field_values")) return;
        const auto made = executor.queryValue(
            "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'idx_member_field_values_unique'");
        const auto* sql = made ? std::get_if<std::string>(&made->storage()) : nullptr;
        if (sql != nullptr && sql->find(" WHERE ") != std::string::npos) return;
        executor.execute("DROP INDEX IF EXISTS idx_member_field_values_unique");
        executor.execute(
            "CREATE UNIQUE INDEX idx_member_field_values_unique ON member_field_values (tenant_id, field_key, "
            "unique_value) WHERE unique_value IS NOT NULL");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberWriteIndexesMigration)

}  // namespace shelvora::migrations
