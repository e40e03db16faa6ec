#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace shelvora {

class BackgroundExecutor;
class NotificationManagementService;
class SqliteDatabase;

// Starts the organization's notification sending pass on the background executor without
// waiting for it. While a pass already waits to start, the request joins it instead of queueing
// another, so a busy desk never piles passes up behind each other. A failure of the pass is
// written to the support log under `source` as "process notification queue".
void postNotificationPass(SqliteDatabase& database, const std::shared_ptr<NotificationManagementService>& notifications,
                          BackgroundExecutor& executor, const std::string& tenantId, std::string_view source);

}  // namespace shelvora
