#include "core/database/sqlite/modules/collection_items/periodical_register_keys.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A register search compares each received copy's accession number and its volume, issue number
// and issue date, never the rest of its metadata: one index of those columns takes the place of
// the one that held each copy's whole metadata text and the one without the accession number.
class PeriodicalRegisterCopySearchMigration final : public SqliteMigration {
public:
    PeriodicalRegisterCopySearchMigration()
        : SqliteMigration("2026_12_20_001810_periodical_register_copy_search",
                          "Index the periodical register's searched copy columns alone") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensurePeriodicalRegisterKeys(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(PeriodicalRegisterCopySearchMigration)

}  // namespace shelvora::migrations
