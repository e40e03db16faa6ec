#include "core/database/sqlite/modules/collection_items/import_item_payloads.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A staged import row is claimed, then given its result, each an update of the row: with its
// payload in the row, both rewrote the payload too. The payloads move to a table of their own
// beside the rows, unchanged.
class ImportItemPayloadsMigration final : public SqliteMigration {
public:
    ImportItemPayloadsMigration()
        : SqliteMigration("2026_12_21_001830_import_item_payloads",
                          "Keep staged import row payloads in a table of their own") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureImportItemPayloads(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(ImportItemPayloadsMigration)

}  // namespace shelvora::migrations
