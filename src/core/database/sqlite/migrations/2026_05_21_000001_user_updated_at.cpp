#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// When a local user's row last changed (UTC ISO-8601 text).
class UserUpdatedAtMigration final : public SqliteMigration {
public:
    UserUpdatedAtMigration()
        : SqliteMigration("2026_05_21_000001_user_updated_at", "Add updated_at timestamp to local users") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        addMissingColumns(executor, "users", {{"updated_at", "TEXT"}});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(UserUpdatedAtMigration)

}  // namespace shelvora::migrations
