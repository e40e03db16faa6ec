#include "core/services/implementations/sqlite/local_notification_dispatch.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/implementations/sqlite/notification_pass_posting.h"
#include "core/services/interfaces/notification_management_service.h"
#include "core/utils/background_executor.h"
#include "core/utils/support_logger.h"
#include "core/database/sqlite/system_flow.h"

namespace shelvora {

LocalNotificationDispatch::LocalNotificationDispatch(SqliteDatabase& database,
                                                     std::shared_ptr<NotificationManagementService> notifications,
                                                     std::shared_ptr<BackgroundExecutor> executor, std::string source)
    : _database(database),
      _notifications(std::move(notifications)),
      _executor(std::move(executor)),
      _source(std::move(source)) {}

void LocalNotificationDispatch::queueAndProcess(const std::string& tenantId, const std::string& eventKey,
                                                const nlohmann::ordered_json& context) {
    try {
        _database.notifications().queueLocalNotificationEvent(tenantId, eventKey, context);
    } catch (const std::exception& error) {
        SupportLogger::error(_source, "queue notification", error.what(), eventKey);
        return;
    }
    if (!_notifications || !_executor) return;
    postNotificationPass(_database, _notifications, *_executor, tenantId, _source);
}

}  // namespace shelvora
