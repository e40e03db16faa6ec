#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A library's own logo, beside the organization's.
class LibraryLogoMigration final : public SqliteMigration {
public:
    LibraryLogoMigration()
        : SqliteMigration("2026_09_30_000001_library_logo", "Add the optional logo field to local libraries") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        addMissingColumns(executor, "libraries", {{"logo", "TEXT"}});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(LibraryLogoMigration)

}  // namespace shelvora::migrations
