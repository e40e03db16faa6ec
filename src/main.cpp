#include <QApplication>

#include "app/application_shutdown.h"
#include "app/startup.h"
#include "app/termination_signals.h"
#include "core/config/app_config.h"
#include "core/config/paths.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/crypto_library_lifetime.h"
#include "core/services/backup_service/app_config_backup_host.h"
#include "features/cloud_backup/data/portable_backup_service.h"
#include "platform/application_restart.h"

int main(int argc, char** argv) {
    // Before anything starts the library: its state then lasts through the exit handlers.
    shelvora::keepCryptoLibraryUntilExit();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Shelvora"));
    QApplication::setOrganizationName(QStringLiteral("Brevant"));
    QApplication::setApplicationVersion(QStringLiteral(SHELVORA_VERSION));
    // A signal or the session's end closes as the window does, through the shutdown below.
    const shelvora::TerminationSignals terminationSignals;
    shelvora::installSessionEndHandling(application);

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
    // One shutdown before main returns: background work stopped and joined, the store closed.
    shelvora::shutdownApplication([&started] { started.reset(); });
    return code;
}
