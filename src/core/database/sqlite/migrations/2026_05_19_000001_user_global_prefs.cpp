#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The user's global view preferences, kept as one JSON object in the user's row.
class UserGlobalPrefsMigration final : public SqliteMigration {
public:
    UserGlobalPrefsMigration()
        : SqliteMigration("2026_05_19_000001_user_global_prefs", "Add user-scoped global preferences JSON") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        addMissingColumns(executor, "users", {{"global_prefs", "TEXT"}});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(UserGlobalPrefsMigration)

}  // namespace shelvora::migrations
