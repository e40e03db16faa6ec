#include "core/services/implementations/sqlite/sqlite_dashboard_service.h"

#include <exception>
#include <stdexcept>

#include "core/database/sqlite/modules/dashboard/dashboard_tally_walker.h"
#include "core/database/sqlite/modules/dashboard_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/dashboard_snapshot_cache.h"
#include "core/services/implementations/sqlite/notification_pass_posting.h"
#include "core/services/interfaces/notification_management_service.h"
#include "core/utils/background_executor.h"
#include "core/utils/support_logger.h"
#include "core/database/sqlite/system_flow.h"

namespace shelvora {
namespace {
constexpr const char* kLocalDashboardSource = "SqliteDashboardService";
}  // namespace

SqliteDashboardService::SqliteDashboardService(SqliteDatabase& database,
                                               std::shared_ptr<NotificationManagementService> notifications,
                                               std::shared_ptr<PreferencesStore> preferences,
                                               std::shared_ptr<BackgroundExecutor> executor, UserKeyProvider userKey)
    : _database(database),
      _notifications(std::move(notifications)),
      _preferences(std::move(preferences)),
      _executor(std::move(executor)),
      _userKey(std::move(userKey)),
      _tallyWalker(std::make_shared<dashboard::DashboardTallyWalker>(_database, _executor)) {
    if (!_userKey) throw std::invalid_argument("SqliteDashboardService needs the user key");
}

SqliteDashboardService::~SqliteDashboardService() { _tallyWalker->stop(); }

nlohmann::ordered_json SqliteDashboardService::getOverview(const std::string& organizationId,
                                                           const std::string& libraryId, const std::string& period) {
    SupportLogger::action(kLocalDashboardSource, "getOverview");
    if (_notifications && _executor) {
        postNotificationPass(_database, _notifications, *_executor, organizationId, kLocalDashboardSource);
    } else if (_notifications) {
        runAside([&database = _database, notifications = _notifications, organizationId] {
            try {
                const SystemFlowScope flow(database, SystemFlow::NotificationDispatch);
                notifications->processPending(organizationId);
            } catch (const std::exception& error) {
                SupportLogger::error(kLocalDashboardSource, "process notification queue", error.what());
            }
        });
    }
    nlohmann::ordered_json overview;
    try {
        overview = _database.dashboard().getDashboardOverviewData(organizationId, libraryId, period);
    } catch (const std::exception& error) {
        SupportLogger::error(kLocalDashboardSource, "getOverview", error.what());
        throw;
    }
    // Partial figures are no snapshot: the last whole one stays until the count is done.
    const auto counting = overview.find("countingTallies");
    if (counting != overview.end() && counting->is_array() && !counting->empty()) {
        _tallyWalker->start();
        return overview;
    }
    DashboardSnapshotCache::writeAside(_executor, _preferences, kLocalDashboardSource, organizationId, overview,
                                       libraryId, period, _userKey());
    return overview;
}

void SqliteDashboardService::runAside(std::function<void()> task) const {
    if (_executor) {
        _executor->post(std::move(task));
    } else {
        task();
    }
}

std::optional<nlohmann::ordered_json> SqliteDashboardService::getCachedOverview(const std::string& organizationId,
                                                                               const std::string& libraryId,
                                                                               const std::string& period) {
    if (!_preferences) return std::nullopt;
    return DashboardSnapshotCache::read(*_preferences, organizationId, libraryId, period, _userKey());
}

}  // namespace shelvora
