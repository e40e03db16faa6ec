#include <string>

#include "core/database/sqlite/migrations/notification_table_ddl.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

using namespace notification_tables;

// A library's history lists its deliveries and those of no library: without the library in the
// time-order index, every delivery of the organization in the walk was fetched to test it.
class NotificationHistoryLibraryIndexMigration final : public SqliteMigration {
public:
    NotificationHistoryLibraryIndexMigration()
        : SqliteMigration("2026_12_30_000500_notification_history_library_index",
                          "Hold the library in the notification history's time-order index") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("local_notification_deliveries")) return;
        for (const auto replaced : kReplacedHistoryTimeOrderIndexes) {
            executor.execute("DROP INDEX IF EXISTS " + std::string(replaced));
        }
        executor.execute(kCreateHistoryTimeOrderIndex);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(NotificationHistoryLibraryIndexMigration)

}  // namespace shelvora::migrations
