#include "core/database/sqlite/modules/notification_pass_indexes.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The notification pass read every member with an expiry date and every open charge, whole rows
// in one hold of the store; it now reads their ids from these indexes in chunks.
class NotificationPassCandidateIndexesMigration final : public SqliteMigration {
public:
    NotificationPassCandidateIndexesMigration()
        : SqliteMigration("2026_12_30_000400_notification_pass_candidate_indexes",
                          "Index members by expiry and open charges by id for the notification pass") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        notification_detail::ensureNotificationPassIndexes(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(NotificationPassCandidateIndexesMigration)

}  // namespace shelvora::migrations
