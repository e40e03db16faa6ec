#include "core/database/sqlite/modules/visitors/visitor_guest_search.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A register search read every guest visit of the library to test its name and phone; the guest
// texts get a trigram index of their own, filled once here.
class VisitorGuestSearchMigration final : public SqliteMigration {
public:
    VisitorGuestSearchMigration()
        : SqliteMigration("2026_12_30_000400_visitor_guest_search",
                          "Index the guests' names and phones by trigrams, so that a register search finds any part") {}

protected:
    void runUp(sqlite::Connection& executor) const override { visitors::ensureVisitorGuestSearch(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(VisitorGuestSearchMigration)

}  // namespace shelvora::migrations
