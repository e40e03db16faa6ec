#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Whether a reading-room session must have an in-house copy allocated; off for every library
// until the library turns it on.
class ReadingRoomAllocationPolicyMigration final : public SqliteMigration {
public:
    ReadingRoomAllocationPolicyMigration()
        : SqliteMigration("2026_10_28_000004_reading_room_allocation_policy",
                          "Add optional in-house Reading Room allocation policy") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        addMissingColumns(executor, "reading_room_settings",
                          {{"in_house_allocation_required", "INTEGER NOT NULL DEFAULT 0"}});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(ReadingRoomAllocationPolicyMigration)

}  // namespace shelvora::migrations
