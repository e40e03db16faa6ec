#include "core/services/implementations/sqlite/notification_pass_posting.h"

#include <exception>
#include <utility>

#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/system_flow.h"
#include "core/services/interfaces/notification_management_service.h"
#include "core/utils/background_executor.h"
#include "core/utils/support_logger.h"

namespace shelvora {

void postNotificationPass(SqliteDatabase& database, const std::shared_ptr<NotificationManagementService>& notifications,
                          BackgroundExecutor& executor, const std::string& tenantId, std::string_view source) {
    if (!notifications) return;
    auto& store = database.notifications();
    if (!store.claimWaitingPass(tenantId)) return;
    auto pass = [&database, notifications, tenantId, source = std::string(source)] {
        // From here on a new change needs a pass of its own: this one may have read already.
        database.notifications().passStarting(tenantId);
        try {
            const SystemFlowScope flow(database, SystemFlow::NotificationDispatch);
            notifications->processPending(tenantId);
        } catch (const std::exception& error) {
            SupportLogger::error(source, "process notification queue", error.what());
        }
    };
    try {
        executor.post(std::move(pass));
    } catch (...) {
        // A pass that never reached the executor must not keep later requests waiting for it.
        store.passStarting(tenantId);
        throw;
    }
}

}  // namespace shelvora
