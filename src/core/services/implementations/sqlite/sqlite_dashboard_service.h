#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/services/interfaces/dashboard_service.h"

namespace shelvora {

class BackgroundExecutor;
class NotificationManagementService;
class PreferencesStore;
class SqliteDatabase;
namespace dashboard {
class DashboardTallyWalker;
}

// The overview of local mode, from the local dashboard store for the store's signed-in staff
// member. Each load also starts the local notification queue, and each loaded overview is kept as
// the snapshot of its organization, library, period and user; both run on `executor` and only log
// their failures. A tally still being counted is walked on `executor` too, in short transactions;
// an overview answered meanwhile names its figures counting and is not kept as a snapshot.
class SqliteDashboardService final : public DashboardService {
public:
    using UserKeyProvider = std::function<std::string()>;

    // `preferences` null: no snapshot is kept or read. `notifications` null: no queue run.
    // `executor` null: both side tasks run before the call returns.
    SqliteDashboardService(SqliteDatabase& database, std::shared_ptr<NotificationManagementService> notifications,
                           std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<BackgroundExecutor> executor,
                           UserKeyProvider userKey);
    ~SqliteDashboardService() override;

    nlohmann::ordered_json getOverview(const std::string& organizationId, const std::string& libraryId,
                                       const std::string& period) override;
    std::optional<nlohmann::ordered_json> getCachedOverview(const std::string& organizationId,
                                                            const std::string& libraryId,
                                                            const std::string& period) override;

private:
    void runAside(std::function<void()> task) const;

    SqliteDatabase& _database;
    std::shared_ptr<NotificationManagementService> _notifications;
    std::shared_ptr<PreferencesStore> _preferences;
    std::shared_ptr<BackgroundExecutor> _executor;
    UserKeyProvider _userKey;
    std::shared_ptr<dashboard::DashboardTallyWalker> _tallyWalker;
};

}  // namespace shelvora
