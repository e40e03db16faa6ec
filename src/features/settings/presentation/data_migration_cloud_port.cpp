#include "features/settings/presentation/data_migration_cloud_port.h"

#include "core/config/app_config.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/data_migration_cloud_service.h"
#include "core/services/data_migration_coordinator.h"

namespace shelvora {

std::shared_ptr<DataMigrationCloudPort> makeDataMigrationCloudPort(AppConfig& config, const std::string& address) {
    DataMigrationCloudEndpoint endpoint;
    endpoint.baseUrl = address;
    endpoint.language = config.language();
    endpoint.appInCloudMode = config.mode() == AppMode::Cloud;
    endpoint.configuredApiEndpoint = config.apiEndpoint();
    if (auto* backend = dynamic_cast<ServiceBackendManager*>(&config.backendManager())) {
        endpoint.appSession = backend->session();
    }
    std::shared_ptr<DataMigrationCloudService> cloud = DataMigrationCloudService::forEndpoint(endpoint);

    auto port = std::make_shared<DataMigrationCloudPort>();
    port->testConnection = [cloud] { return cloud->testConnection(); };
    port->authenticate = [cloud](const std::string& password, const std::string& userId) {
        return cloud->authenticate(password, userId);
    };
    port->listLibraries = [cloud](const std::string& tenantId) { return cloud->listLibraries(tenantId); };
    port->listJobs = [cloud](const std::string& tenantId) { cloud->listJobs(tenantId); };
    port->previewCloudSource = [cloud](const std::vector<std::string>& categories,
                                       const std::vector<std::string>& libraryIds, const std::string& tenantId) {
        return cloud->previewCloudSource(categories, libraryIds, tenantId);
    };
    // Each run gets a coordinator of its own over this client; the client lives as long as the run.
    port->standaloneToCloud = [cloud](const DataMigrationStart& start, const DataMigrationCloudPort::Progress& progress) {
        DataMigrationCoordinator coordinator(*cloud, SqliteDatabase::instance());
        return coordinator.standaloneToCloud(start.categories, start.cloudTenantId, start.libraryMappings,
                                             start.localTenantId, progress, start.instanceId);
    };
    port->cloudToStandalone = [cloud](const DataMigrationStart& start, const DataMigrationCloudPort::Progress& progress) {
        DataMigrationCoordinator coordinator(*cloud, SqliteDatabase::instance());
        return coordinator.cloudToStandalone(start.categories, start.cloudTenantId, start.instanceId,
                                             start.libraryMappings, start.localTenantId, progress);
    };
    port->resumeRun = [cloud](const DataMigrationCloudPort::Json& run, const DataMigrationCloudPort::Progress& progress) {
        DataMigrationCoordinator coordinator(*cloud, SqliteDatabase::instance());
        return coordinator.resumeRun(run, progress);
    };
    return port;
}

}  // namespace shelvora
