#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/settings/domain/data_migration_rules.h"
#include "features/settings/presentation/data_migration_run_holder.h"

namespace shelvora {

class AppConfig;

// A transfer as the page starts it.
struct DataMigrationStart {
    std::vector<std::string> categories;
    std::string cloudTenantId;
    std::string localTenantId;
    data_migration::LibraryMapping libraryMappings;
    // This installation's id for the run (a new UUID version 7 each start).
    std::string instanceId;
};

// The cloud side of one typed address: the protocol calls the page makes, and the transfers,
// which the coordinator runs over this same client and the local database. Every call is
// synchronous, runs off the UI thread and throws on failure.
struct DataMigrationCloudPort {
    using Json = nlohmann::ordered_json;
    using Progress = DataMigrationRunHolder::Progress;

    std::function<Json()> testConnection;
    std::function<Json(const std::string& password, const std::string& userId)> authenticate;
    std::function<Json(const std::string& tenantId)> listLibraries;
    std::function<void(const std::string& tenantId)> listJobs;
    std::function<Json(const std::vector<std::string>& categories, const std::vector<std::string>& libraryIds,
                       const std::string& tenantId)>
        previewCloudSource;
    std::function<Json(const DataMigrationStart& start, const Progress& progress)> standaloneToCloud;
    std::function<Json(const DataMigrationStart& start, const Progress& progress)> cloudToStandalone;
    std::function<Json(const Json& run, const Progress& progress)> resumeRun;
};

// The local organization and its libraries.
struct DataMigrationLocalData {
    std::string tenantId;
    nlohmann::ordered_json libraries = nlohmann::ordered_json::array();  // each with "id" and "name"
};

// What the Mode Migration page reaches outside itself. forAppConfig gives the application's;
// tests replace single entries.
struct DataMigrationPageServices {
    using Json = nlohmann::ordered_json;

    std::function<void()> onBack;
    // A client for the typed (already checked) address.
    std::function<std::shared_ptr<DataMigrationCloudPort>(const std::string& address)> connect;
    // The local organization of the current mode and all its libraries.
    std::function<DataMigrationLocalData()> loadLocal;
    std::function<std::vector<Json>(const std::string& tenantId)> recoverableRuns;
    std::function<std::vector<Json>(const std::string& tenantId)> history;
    // The preview of a transfer to the cloud: what the local organization holds.
    std::function<Json(const std::vector<std::string>& categories, const std::string& tenantId)> sourceSummary;
    // Cloud mode: the organizations of the signed-in session, each {"id", "name"}.
    std::function<Json()> sessionTenants;
    // The verified local backup before cloud data is merged here; throws when it fails.
    std::function<void()> backupBeforeImport;
    std::function<std::string()> newInstanceId;
    // The text a failure is shown with.
    std::function<std::string(std::exception_ptr)> describeFailure;
    // The application's state, read when the page opens.
    bool administrator = false;
    bool cloudMode = false;
    std::string apiEndpoint;
    std::string tenantId;  // the session's cloud organization, when known

    static DataMigrationPageServices forAppConfig(AppConfig& config, std::function<void()> onBack);
};

}  // namespace shelvora
