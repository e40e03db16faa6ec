#include "core/database/sqlite/migrations/library_card_templates_table.h"
#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Card templates with their designs as JSON. The card store may have made the table already with
// fewer columns; those it lacks are added.
class LibraryCardTemplatesMigration final : public SqliteMigration {
public:
    LibraryCardTemplatesMigration()
        : SqliteMigration("2026_05_30_150000_library_card_templates",
                          "Add local library card template JSON storage") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        createLibraryCardTemplatesTable(executor, libraryCardTemplateColumns());
        addMissingColumns(executor, "library_card_templates", libraryCardTemplateColumns());
        createLibraryCardTemplateIndexes(executor);
        createLibraryCardTemplateNameIndex(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(LibraryCardTemplatesMigration)

}  // namespace shelvora::migrations
