#include "features/scheduled_reporting/data/scheduled_reporting_backend.h"

#include "core/config/app_config.h"
#include "core/config/paths.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/backend/backend_manager.h"

namespace shelvora {

ScheduledReportingBackend ScheduledReportingBackend::forAppConfig(AppConfig& config) {
    ScheduledReportingBackend backend;
    backend.mode = [&config] { return config.mode(); };
    backend.tenantId = [&config] { return config.tenantId(); };
    backend.currentUserKey = [&config] { return config.currentUserKey(); };
    backend.activeLibraryId = [&config] { return config.activeLibraryId(); };
    backend.hasPermission = [&config](std::string_view key) { return config.hasPermission(key); };
    backend.timezone = [&config] { return config.timezone(); };
    backend.dateTimeFormat = [&config] { return config.dateTimeFormat(); };
    backend.timeFormat = [&config] { return config.timeFormat(); };
    backend.establishmentName = [&config] { return config.establishmentName(); };
    backend.localDatabase = []() -> SqliteDatabase& { return SqliteDatabase::instance(); };
    backend.cloudApi = [&config]() -> std::shared_ptr<SecureApiClient> {
        if (auto* services = dynamic_cast<ServiceBackendManager*>(&config.backendManager())) {
            return services->cloudApi();
        }
        return nullptr;
    };
    backend.applicationSupportDirectory = [] { return PathHelper::getApplicationSupportDirectory(); };
    return backend;
}

}  // namespace shelvora
