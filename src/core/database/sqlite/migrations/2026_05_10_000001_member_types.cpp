#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"
#include "core/database/sqlite/sqlite_schema.h"

namespace shelvora::migrations {
namespace {

// Member types and the fields each one asks for. The baseline makes these tables with the same
// statements, so on a new database this finds them in place; a table of an older build gains the
// columns it lacks.
class MemberTypesMigration final : public SqliteMigration {
public:
    MemberTypesMigration()
        : SqliteMigration("2026_05_10_000001_member_types", "Add member type data-entry shape tables") {}

protected:
    void runUp(sqlite::Connection& executor) const override { SqliteSchema::createMemberTypeTables(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberTypesMigration)

}  // namespace shelvora::migrations
