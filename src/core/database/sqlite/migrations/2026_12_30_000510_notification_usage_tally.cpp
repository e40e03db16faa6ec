#include "core/database/sqlite/modules/notification_delivery_tally.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The communication centre summed the billed units of every sent delivery at each opening (a
// million rows, most of the opening's time); the units per organization and channel are kept by
// triggers instead, the existing deliveries summed once here.
class NotificationUsageTallyMigration final : public SqliteMigration {
public:
    NotificationUsageTallyMigration()
        : SqliteMigration("2026_12_30_000510_notification_usage_tally",
                          "Keep the billed units of sent notifications per organization and channel") {}

protected:
    void runUp(sqlite::Connection& executor) const override { notifications::ensureNotificationUsageTally(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(NotificationUsageTallyMigration)

}  // namespace shelvora::migrations
