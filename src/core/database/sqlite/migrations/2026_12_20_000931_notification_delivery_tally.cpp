#include "core/database/sqlite/modules/notification_delivery_tally.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The delivery history counted every delivery of the organization at each load (a million rows,
// the whole of a page's time). The counts per library, channel, status and event are kept by
// triggers instead, the existing deliveries counted once here.
class NotificationDeliveryTallyMigration final : public SqliteMigration {
public:
    NotificationDeliveryTallyMigration()
        : SqliteMigration("2026_12_20_000931_notification_delivery_tally",
                          "Keep counts of notification deliveries per library, channel, status and event") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        notifications::ensureNotificationDeliveryTally(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(NotificationDeliveryTallyMigration)

}  // namespace shelvora::migrations
