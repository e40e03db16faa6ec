#include "core/database/sqlite/modules/collection_items/lending_restriction_flag.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Whether each copy's lending restriction restricts lending, stored on the copy and filled once
// for the copies already stored; triggers keep it from then on, so that a holding's summary counts
// its restricted copies from an index instead of reading every copy's metadata.
class CopyLendingRestrictionFlagMigration final : public SqliteMigration {
public:
    CopyLendingRestrictionFlagMigration()
        : SqliteMigration("2026_12_18_000020_copy_lending_restriction_flag",
                          "Store on each copy whether its lending restriction restricts lending") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureLendingRestrictionFlag(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CopyLendingRestrictionFlagMigration)

}  // namespace shelvora::migrations
