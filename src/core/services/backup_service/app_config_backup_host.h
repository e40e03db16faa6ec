#pragma once

#include "core/services/backup_service/backup_host.h"

namespace shelvora {

class AppConfig;
class SqliteDatabase;

// The backup engine's view of AppConfig, PathHelper and the process-wide database.
class AppConfigBackupHost final : public BackupHost {
public:
    AppConfigBackupHost(AppConfig& config, SqliteDatabase& database);

    bool isLocalMode() const override;
    std::string timezone() const override;
    std::optional<std::string> backupLocation() const override;
    void setBackupLocation(const std::string& folder) override;
    std::optional<std::string> tenantId() const override;
    std::vector<std::string> sessionLibraryIds() const override;
    // Before the first-run setup completes the installing person acts (the setup wizard picks the
    // folder); afterwards the signed-in staff member's permissions decide.
    bool allows(std::string_view permissionKey) const override;
    std::filesystem::path localDataDirectory() const override;
    std::vector<std::filesystem::path> protectedPaths() const override;
    std::filesystem::path privateBackupRoot() const override;
    // The owner-only folder for backup and restore work, made when missing; restore staging,
    // which runs before any configuration exists, uses it too.
    static std::filesystem::path privateBackupFolder();

private:
    AppConfig& _config;
    SqliteDatabase& _database;
};

}  // namespace shelvora
