#include "core/database/sqlite/modules/library_cards/card_storage.h"

#include <memory>

#include "core/database/migration.h"
#include "core/database/sqlite/migrations/library_card_printer_profiles_table.h"
#include "core/database/sqlite/sqlite_schema.h"

namespace shelvora::migrations {
std::shared_ptr<const Migration> makeSqliteMigration_LibraryCardListsMigration();
std::shared_ptr<const Migration> makeSqliteMigration_LibraryCardListOwnerScopeMigration();
std::shared_ptr<const Migration> makeSqliteMigration_LibraryCardTemplatesMigration();
std::shared_ptr<const Migration> makeSqliteMigration_LibraryCardCloudSchemaAlignmentMigration();
}  // namespace shelvora::migrations

namespace shelvora::library_cards {

void ensureCardStorage(sqlite::Connection& db, const Clock& clock) {
    // The owner keys and creator names read these users columns.
    SqliteSchema::ensureTableColumns(db, "users", {{"uuid", "TEXT"}, {"name", "TEXT"}, {"email", "TEXT"}});
    migrations::makeSqliteMigration_LibraryCardListsMigration()->up(db, clock);
    migrations::makeSqliteMigration_LibraryCardListOwnerScopeMigration()->up(db, clock);
    migrations::makeSqliteMigration_LibraryCardTemplatesMigration()->up(db, clock);
    migrations::makeSqliteMigration_LibraryCardCloudSchemaAlignmentMigration()->up(db, clock);
    migrations::createLibraryCardPrinterProfileStorage(db);
}

}  // namespace shelvora::library_cards
