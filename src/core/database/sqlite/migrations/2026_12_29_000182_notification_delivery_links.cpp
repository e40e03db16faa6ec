#include <algorithm>

#include "core/database/sqlite/migrations/notification_table_ddl.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

using namespace notification_tables;

// Deliveries name the records they speak of, so that a return, renewal or payment withdraws
// exactly the notices it makes untrue; a queued delivery keeps what it was rendered from, so that
// it can be rendered again when it is sent.
class NotificationDeliveryLinksMigration final : public SqliteMigration {
public:
    NotificationDeliveryLinksMigration()
        : SqliteMigration("2026_12_29_000182_notification_delivery_links",
                          "Link notification deliveries to the records they speak of") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        executor.execute(kCreateDeliveryLinks);
        executor.execute(kCreateDeliveryLinkSourceIndex);
        if (!executor.tableExists("local_notification_deliveries")) return;
        const auto columns = executor.columnNames("local_notification_deliveries");
        if (std::find(columns.begin(), columns.end(), "render_context") == columns.end()) {
            executor.execute("ALTER TABLE local_notification_deliveries ADD COLUMN render_context TEXT");
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(NotificationDeliveryLinksMigration)

}  // namespace shelvora::migrations
