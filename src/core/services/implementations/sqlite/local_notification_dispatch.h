#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

class BackgroundExecutor;
class NotificationManagementService;
class SqliteDatabase;

// The step the member and accounts services take after a change that members hear about: queue
// the event, then let the sender work through the queue in the background. The change is already
// stored, so neither step can make the operation fail: a failure is logged under `source` and
// the caller answers success (a failure reported here would invite the same change twice).
class LocalNotificationDispatch {
public:
    LocalNotificationDispatch(SqliteDatabase& database, std::shared_ptr<NotificationManagementService> notifications,
                              std::shared_ptr<BackgroundExecutor> executor, std::string source);

    // Queues the event for the organization and starts the sender without waiting for it.
    void queueAndProcess(const std::string& tenantId, const std::string& eventKey,
                         const nlohmann::ordered_json& context);

private:
    SqliteDatabase& _database;
    std::shared_ptr<NotificationManagementService> _notifications;
    std::shared_ptr<BackgroundExecutor> _executor;
    std::string _source;
};

}  // namespace shelvora
