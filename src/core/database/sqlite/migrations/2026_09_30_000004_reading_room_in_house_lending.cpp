#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Reference-only copies handed to a member for use inside the reading room during a session. A
// copy is out on at most one open loan: the store writes open_copy_key while the loan is open
// and clears it on return.
constexpr std::string_view kReadingRoomInHouseLendingStatements[] = {
    R"(CREATE TABLE IF NOT EXISTS reading_room_in_house_loans (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    session_id TEXT NOT NULL,
    member_id TEXT NOT NULL,
    copy_id TEXT NOT NULL,
    accession_number TEXT NOT NULL,
    assigned_at TEXT NOT NULL,
    returned_at TEXT,
    assigned_by TEXT,
    returned_by TEXT,
    open_copy_key TEXT,
    created_at TEXT,
    updated_at TEXT
))",
    "CREATE UNIQUE INDEX IF NOT EXISTS reading_room_in_house_one_open_copy "
    "ON reading_room_in_house_loans(open_copy_key) WHERE open_copy_key IS NOT NULL",
    "CREATE INDEX IF NOT EXISTS reading_room_in_house_scope_open "
    "ON reading_room_in_house_loans(tenant_id, library_id, returned_at, assigned_at)",
    "CREATE INDEX IF NOT EXISTS reading_room_in_house_session_open "
    "ON reading_room_in_house_loans(session_id, returned_at)",
};

class ReadingRoomInHouseLendingMigration final : public SqliteMigration {
public:
    ReadingRoomInHouseLendingMigration()
        : SqliteMigration("2026_09_30_000004_reading_room_in_house_lending",
                          "Track Reference Only items assigned to active Reading Room sessions") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        for (auto statement : kReadingRoomInHouseLendingStatements) executor.execute(statement);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(ReadingRoomInHouseLendingMigration)

}  // namespace shelvora::migrations
