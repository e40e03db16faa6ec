#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "core/config/app_config_dependencies.h"

namespace shelvora {

// The local backups' settings. Saving validates the settings and the folder, keeps them and
// hands the normalised folder to AppConfig ("config.json"); only local mode has local backups.
class LocalBackupService final : public BackupService {
public:
    // `protectedPaths` answers the folders and files a backup folder must keep clear of (the data
    // folders and the database file).
    LocalBackupService(AppConfig& config, std::function<std::vector<std::filesystem::path>()> protectedPaths);

    void initialize() override;
    BackupConfiguration configuration() const override;
    void saveConfiguration(const BackupConfiguration& configuration) override;

private:
    AppConfig& _config;
    std::function<std::vector<std::filesystem::path>()> _protectedPaths;
    mutable std::mutex _mutex;
    BackupConfiguration _configuration;
};

}  // namespace shelvora
