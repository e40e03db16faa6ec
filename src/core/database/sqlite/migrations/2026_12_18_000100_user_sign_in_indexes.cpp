#include <algorithm>

#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/modules/user_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

bool hasColumn(sqlite::Connection& executor, std::string_view table, std::string_view column) {
    const auto columns = executor.columnNames(table);
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

// A sign-in, a password reset and a preference read find their user by e-mail, uuid, id, phone or
// sign-in identity: each through one index, never by reading every user.
class UserSignInIndexesMigration final : public SqliteMigration {
public:
    UserSignInIndexesMigration()
        : SqliteMigration("2026_12_18_000100_user_sign_in_indexes", "Index user sign-ins by phone and identity") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (executor.tableExists("users") && hasColumn(executor, "users", "uuid")) {
            executor.execute("CREATE INDEX IF NOT EXISTS idx_users_uuid_lower ON users (LOWER(uuid))");
        }
        if (executor.tableExists("users") && hasColumn(executor, "users", "phone")) {
            executor.execute("CREATE INDEX IF NOT EXISTS idx_users_phone_plain ON users (" +
                             std::string(kUserPhonePlainExpression) + ")");
        }
        if (executor.tableExists("user_identities")) {
            executor.execute("CREATE INDEX IF NOT EXISTS idx_user_identities_value_lower ON user_identities (LOWER(value))");
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(UserSignInIndexesMigration)

}  // namespace shelvora::migrations
