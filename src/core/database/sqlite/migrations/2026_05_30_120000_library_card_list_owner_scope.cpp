#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Card lists belong to the staff member who made them: names are unique per organization and
// creator, ignoring letter case, unless older lists already repeat a name (then a plain lookup
// index keeps the queries fast).
class LibraryCardListOwnerScopeMigration final : public SqliteMigration {
public:
    LibraryCardListOwnerScopeMigration()
        : SqliteMigration("2026_05_30_120000_library_card_list_owner_scope",
                          "Scope local library card list names and visibility by creator") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("library_card_lists")) return;
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_library_card_lists_owner "
            "ON library_card_lists(tenant_id, created_by, status, created_at)");
        createUniqueIndexOrLookup(executor, "idx_library_card_lists_owner_name", "library_card_lists",
                                  "tenant_id, created_by, name COLLATE NOCASE");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(LibraryCardListOwnerScopeMigration)

}  // namespace shelvora::migrations
