#include "features/settings/presentation/data_migration_page_services.h"

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/data_migration_module.h"
#include "core/database/sqlite/modules/library_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/models/model_value_readers.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/caller_failure_text.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/security_service.h"
#include "features/settings/presentation/data_migration_cloud_port.h"

namespace shelvora {
namespace data_migration_services {

using Json = nlohmann::ordered_json;
using model_values::readText;

constexpr const char* kFailureSource = "DataMigrationPage";

DataMigrationLocalData loadLocalOrganization(AppConfig& config) {
    LibraryModule& libraries = SqliteDatabase::instance().libraries();
    std::vector<std::string> ids;
    for (const Json& row : libraries.getTenantRows()) ids.push_back(readText(row, "id"));
    DataMigrationLocalData local;
    local.tenantId = config.tenantIdForCurrentMode(ids);
    for (const Json& row : libraries.getLibraryRows(local.tenantId)) {
        local.libraries.push_back({{"id", readText(row, "id")}, {"name", readText(row, "name")}});
    }
    return local;
}

}  // namespace data_migration_services


DataMigrationPageServices DataMigrationPageServices::forAppConfig(AppConfig& config, std::function<void()> onBack) {
    DataMigrationPageServices services;
    services.onBack = std::move(onBack);
    services.administrator = config.isAdmin();
    services.cloudMode = config.mode() == AppMode::Cloud;
    services.apiEndpoint = config.apiEndpoint();
    services.tenantId = config.tenantId().value_or("");
    AppConfig* app = &config;
    services.connect = [app](const std::string& address) { return makeDataMigrationCloudPort(*app, address); };
    services.loadLocal = [app] { return data_migration_services::loadLocalOrganization(*app); };
    services.recoverableRuns = [](const std::string& tenantId) {
        return SqliteDatabase::instance().dataMigration().getRecoverableDataMigrationRuns(tenantId);
    };
    services.history = [](const std::string& tenantId) {
        return SqliteDatabase::instance().dataMigration().getDataMigrationHistory(tenantId);
    };
    services.sourceSummary = [](const std::vector<std::string>& categories, const std::string& tenantId) {
        return SqliteDatabase::instance().dataMigration().buildDataMigrationSourceSummary(categories, tenantId);
    };
    services.sessionTenants = [app] {
        Json list = Json::array();
        auto* backend = dynamic_cast<ServiceBackendManager*>(&app->backendManager());
        if (!backend || !backend->library()) return list;
        for (const Tenant& tenant : backend->library()->getTenants()) {
            list.push_back({{"id", tenant.id}, {"name", tenant.name}});
        }
        return list;
    };
    services.backupBeforeImport = [app] { app->backupService().backupNow("data-migration"); };
    services.newInstanceId = [] { return SecurityService::generateUuidV7(); };
    services.describeFailure = [](std::exception_ptr failure) { return callerFailureText(failure, data_migration_services::kFailureSource); };
    return services;
}

}  // namespace shelvora
