#pragma once

#include "features/cloud_backup/data/cloud_backup_service.h"

namespace shelvora {

class AppConfig;
class SqliteDatabase;

// The cloud backup service's view of AppConfig, PathHelper and the process-wide database.
class AppConfigCloudBackupHost final : public CloudBackupHost {
public:
    AppConfigCloudBackupHost(AppConfig& config, SqliteDatabase& database);

    bool isLocalMode() const override;
    bool isAdmin() const override;
    std::string currentUserKey() const override;
    std::optional<std::string> tenantId() const override;
    std::string apiEndpoint() const override;
    std::filesystem::path localDataDirectory() const override;
    BackupService& localBackups() override;
    bool saveConfig() override;
    // Checks the password against the local account of the current user key (its id or email).
    bool verifyCurrentPassword(const std::string& password) override;

private:
    AppConfig& _config;
    SqliteDatabase& _database;
};

}  // namespace shelvora
