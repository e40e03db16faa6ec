#include "core/services/backup_service/app_config_backup_host.h"

#include "core/config/app_config.h"
#include "core/config/paths.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora {

AppConfigBackupHost::AppConfigBackupHost(AppConfig& config, SqliteDatabase& database)
    : _config(config), _database(database) {}

bool AppConfigBackupHost::isLocalMode() const { return _config.mode() == AppMode::Local; }
std::string AppConfigBackupHost::timezone() const { return _config.timezone(); }
std::optional<std::string> AppConfigBackupHost::backupLocation() const { return _config.backupLocation(); }
void AppConfigBackupHost::setBackupLocation(const std::string& folder) { _config.setBackupLocation(folder); }
std::optional<std::string> AppConfigBackupHost::tenantId() const { return _config.tenantId(); }
std::vector<std::string> AppConfigBackupHost::sessionLibraryIds() const { return _config.sessionLibraryIds(); }

bool AppConfigBackupHost::allows(std::string_view permissionKey) const {
    return !_config.isSetupComplete() || _config.hasPermission(permissionKey);
}

std::filesystem::path AppConfigBackupHost::localDataDirectory() const { return PathHelper::getLocalDataDirectory(); }

std::vector<std::filesystem::path> AppConfigBackupHost::protectedPaths() const {
    std::vector<std::filesystem::path> guarded{PathHelper::getDataDirectory(), PathHelper::getLocalDataDirectory()};
    if (auto database = _database.databasePath()) guarded.push_back(*database);
    return guarded;
}

std::filesystem::path AppConfigBackupHost::privateBackupRoot() const { return privateBackupFolder(); }

std::filesystem::path AppConfigBackupHost::privateBackupFolder() {
    const auto root = PathHelper::ensureDirectory(PathHelper::getApplicationSupportDirectory() / "Brevant" / "Shelvora" /
                                                  "CloudBackup" / "Private");
    PathHelper::requirePrivateDirectory(root);
    return root;
}

}  // namespace shelvora
