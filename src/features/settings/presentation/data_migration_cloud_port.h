#pragma once

#include <memory>
#include <string>

#include "features/settings/presentation/data_migration_page_services.h"

namespace shelvora {

class AppConfig;

// The page's client for a typed address over the transfer protocol, with the coordinator of
// its transfers over the process's local database. The application's cloud session travels
// with it only in cloud mode and only to the configured API endpoint.
std::shared_ptr<DataMigrationCloudPort> makeDataMigrationCloudPort(AppConfig& config, const std::string& address);

}  // namespace shelvora
