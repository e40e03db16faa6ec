#include "features/cloud_backup/data/app_config_cloud_backup_host.h"

#include "core/config/app_config.h"
#include "core/config/paths.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/security_service.h"

namespace shelvora {

AppConfigCloudBackupHost::AppConfigCloudBackupHost(AppConfig& config, SqliteDatabase& database)
    : _config(config), _database(database) {}

bool AppConfigCloudBackupHost::isLocalMode() const { return _config.mode() == AppMode::Local; }
bool AppConfigCloudBackupHost::isAdmin() const { return _config.isAdmin(); }
std::string AppConfigCloudBackupHost::currentUserKey() const { return _config.currentUserKey(); }
std::optional<std::string> AppConfigCloudBackupHost::tenantId() const { return _config.tenantId(); }
std::string AppConfigCloudBackupHost::apiEndpoint() const { return _config.apiEndpoint(); }
std::filesystem::path AppConfigCloudBackupHost::localDataDirectory() const { return PathHelper::getLocalDataDirectory(); }
BackupService& AppConfigCloudBackupHost::localBackups() { return _config.backupService(); }
bool AppConfigCloudBackupHost::saveConfig() { return _config.saveConfig(); }

bool AppConfigCloudBackupHost::verifyCurrentPassword(const std::string& password) {
    const std::string key = _config.currentUserKey();
    if (key.empty() || password.empty()) return false;
    const auto stored = _database.withConnection([&](sqlite::Connection& db) {
        return db.queryValue(
            "SELECT password FROM users WHERE CAST(id AS TEXT) = ?1 OR uuid = ?1 OR lower(email) = lower(?1) "
            "ORDER BY id LIMIT 1",
            {key});
    });
    if (!stored) return false;
    const auto text = stored->toJson();
    if (!text.is_string()) return false;
    return SecurityService::verifyPassword(password, text.get<std::string>());
}

}  // namespace shelvora
