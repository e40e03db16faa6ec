#include "core/services/data_migration_coordinator.h"

#include <stdexcept>

namespace shelvora {

DataMigrationCoordinator::DataMigrationCoordinator(DataMigrationCloudService& cloudService, SqliteDatabase& database)
    : _cloud(cloudService), _database(database) {}

DataMigrationCoordinator::Json DataMigrationCoordinator::standaloneToCloud(const std::vector<std::string>&,
                                                                           const std::string&,
                                                                           const LibraryMappings&,
                                                                           const std::string&, const Progress&,
                                                                           const std::string&) {
    throw std::logic_error("The transfer to the cloud is not available yet.");
}

DataMigrationCoordinator::Json DataMigrationCoordinator::cloudToStandalone(const std::vector<std::string>&,
                                                                           const std::string&, const std::string&,
                                                                           const LibraryMappings&,
                                                                           const std::string&, const Progress&) {
    throw std::logic_error("The transfer from the cloud is not available yet.");
}

DataMigrationCoordinator::Json DataMigrationCoordinator::resumeRun(const Json&, const Progress&) {
    throw std::logic_error("Resuming a transfer is not available yet.");
}

}  // namespace shelvora
