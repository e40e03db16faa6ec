#include "app/cloud_backup_session.h"

#include <QThreadPool>

#include "core/config/app_config.h"
#include "core/utils/support_logger.h"
#include "features/cloud_backup/data/cloud_backup_failure.h"

namespace shelvora {

void AppConfigCloudBackupSession::setSessionActive(bool active) { _config.cloudBackupService().setSessionActive(active); }

bool AppConfigCloudBackupSession::canAccess() const { return _config.cloudBackupService().canAccess(); }

void AppConfigCloudBackupSession::initialize(const std::string& confirmationText) {
    // The application waits for the pool before it releases AppConfig.
    AppConfig* config = &_config;
    QThreadPool::globalInstance()->start([config, confirmationText] {
        try {
            config->cloudBackupService().initialize(confirmationText);
        } catch (...) {
            SupportLogger::log("CloudBackup: initialization failed (" + cloudBackupFailureCode(std::current_exception()) +
                               ")");
        }
    });
}

}  // namespace shelvora
