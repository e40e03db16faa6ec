#include "core/services/local_backup_service.h"

#include "core/config/app_config.h"
#include "core/errors/errors.h"

namespace shelvora {

LocalBackupService::LocalBackupService(AppConfig& config,
                                       std::function<std::vector<std::filesystem::path>()> protectedPaths)
    : _config(config), _protectedPaths(std::move(protectedPaths)) {}

void LocalBackupService::initialize() {
    std::lock_guard lock(_mutex);
    _configuration.location = _config.backupLocation().value_or("");
}

BackupConfiguration LocalBackupService::configuration() const {
    std::lock_guard lock(_mutex);
    BackupConfiguration current = _configuration;
    if (current.location.empty()) current.location = _config.backupLocation().value_or("");
    return current;
}

void LocalBackupService::saveConfiguration(const BackupConfiguration& configuration) {
    if (_config.mode() != AppMode::Local) throw StateError(BackupMessages::kLocalModeOnly);
    const std::vector<std::filesystem::path> guarded =
        _protectedPaths ? _protectedPaths() : std::vector<std::filesystem::path>{};
    const BackupConfiguration validated = validateBackupConfiguration(configuration, guarded);
    {
        std::lock_guard lock(_mutex);
        _configuration = validated;
    }
    _config.setBackupLocation(validated.location);
}

}  // namespace shelvora
