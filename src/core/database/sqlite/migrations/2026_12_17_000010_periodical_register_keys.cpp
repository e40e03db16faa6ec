#include "core/database/sqlite/modules/collection_items/periodical_register_keys.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The periodical register's stored issue key, received flag and order keys on each copy, filled
// once for the copies already stored and kept by triggers from then on.
class PeriodicalRegisterKeysMigration final : public SqliteMigration {
public:
    PeriodicalRegisterKeysMigration()
        : SqliteMigration("2026_12_17_000010_periodical_register_keys",
                          "Store the periodical register's issue key and received flag on copies") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensurePeriodicalRegisterKeys(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(PeriodicalRegisterKeysMigration)

}  // namespace shelvora::migrations
