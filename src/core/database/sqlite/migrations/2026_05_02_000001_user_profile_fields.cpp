#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Address and profile picture of local users. A column that is already there is left alone, so
// databases made by builds that had them pass unchanged.
class UserProfileFieldsMigration final : public SqliteMigration {
public:
    UserProfileFieldsMigration()
        : SqliteMigration("2026_05_02_000001_user_profile_fields",
                          "Add address and profile image fields to users") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        addMissingColumns(executor, "users", {{"address", "TEXT"}, {"profile_image", "TEXT"}});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(UserProfileFieldsMigration)

}  // namespace shelvora::migrations
