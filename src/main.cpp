#include <QApplication>

#include "app/startup.h"
#include "core/config/app_config.h"
#include "core/config/paths.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/backup_service/app_config_backup_host.h"
#include "features/cloud_backup/data/portable_backup_service.h"
#include "platform/application_restart.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Shelvora"));
    QApplication::setOrganizationName(QStringLiteral("Brevant"));
    QApplication::setApplicationVersion(QStringLiteral(SHELVORA_VERSION));

    // Each step finishes before the next begins; the command line is not read.
    shelvora::initSupportLog();
    // After a restart, the run that asked for it may still be closing its data.
    shelvora::waitForRestartedPredecessor();
    const shelvora::InstanceClaim instance = shelvora::claimSingleInstance();
    if (instance.alreadyRunning) {
        shelvora::showAlreadyRunning();
        return 1;
    }
    shelvora::logSqlCipherRuntime();
    shelvora::loadTimeZones();
    const auto credentials = shelvora::configureLocalStore();

    shelvora::StartupEnvironment environment;
    environment.pendingRestore = std::make_shared<shelvora::PortableBackupService>(
        shelvora::SqliteDatabase::instance(),
        shelvora::PortableBackupService::Options{.dataDirectory = [] { return shelvora::PathHelper::getDataDirectory(); },
                                                 .privateRoot = [] { return shelvora::AppConfigBackupHost::privateBackupFolder(); },
                                                 .crashPoint = {}});
    environment.rootView.setupWizard = shelvora::makeSetupWizardOptions();
    environment.rootView.login = shelvora::makeLoginScreenOptions(credentials);
    environment.createAppConfig = [credentials, restore = environment.pendingRestore] {
        return std::make_unique<shelvora::AppConfig>(shelvora::makeAppConfigDependencies(credentials, restore));
    };
    auto started = shelvora::startApplication(std::move(environment));

    const int code = QApplication::exec();
    started.reset();
    return code;
}
