#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Reservation lists of a library show the newest first.
class ReadingRoomCreatedOrderMigration final : public SqliteMigration {
public:
    ReadingRoomCreatedOrderMigration()
        : SqliteMigration("2026_09_25_000001_reading_room_created_order",
                          "Index library-scoped Reading Room reservations by newest creation time") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("reading_room_reservations")) return;
        executor.execute(
            "CREATE INDEX IF NOT EXISTS reading_room_reservation_created_order "
            "ON reading_room_reservations(tenant_id, library_id, created_at DESC, id DESC)");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(ReadingRoomCreatedOrderMigration)

}  // namespace shelvora::migrations
