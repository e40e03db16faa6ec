#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/brevant_shelvora_app.h"
#include "app/pending_restore_service.h"
#include "core/config/app_config_dependencies.h"
#include "core/utils/single_instance_lock.h"

class QWidget;

namespace shelvora {

class AppConfig;
class CloudBackupStartupFailure;
class CredentialStore;

// The entry point's steps, in the order it runs them: the support log, the database engine's
// version, the time-zone data, the local store's configuration, the pending restore, then the
// window with either the restart screen alone or the root view.

// Starts the support log and writes the first line of the run.
void initSupportLog();

// The data folder's single-instance lock, held by the caller for the whole run. `alreadyRunning`
// when another start holds it. A data folder that cannot be resolved is left to the opening of
// the local store, which reports it.
struct InstanceClaim {
    std::unique_ptr<SingleInstanceLock> lock;
    bool alreadyRunning = false;
};
InstanceClaim claimSingleInstance();
// Tells the user, in the system's language, that the program is already running.
void showAlreadyRunning(const QStringList& preferredLanguages = {});

// "3.46.1 (2024-08-13 ...), SQLCipher 4.6.1 community": the engine's version and its encryption
// layer, read from a throwaway in-memory database. Throws when the engine cannot answer or is
// not SQLCipher.
std::string sqlCipherRuntimeVersion();
// Prints "SQLCipher: Runtime Version: ..." to the debug console, or the initialization error; never
// fails (a broken engine shows later, when the local store opens).
void logSqlCipherRuntime();

// Loads the IANA zone data the date helpers use ("UTC" is their default zone). The machine's own
// zone stays the process's local zone.
void loadTimeZones();

// Configures the local store (where its key comes from) and the security helpers' key sources.
// Answers the credential store the services share.
std::shared_ptr<CredentialStore> configureLocalStore();

struct PendingRestoreOutcome {
    bool failed = false;
    std::string failureText;  // "portable_..." when failed
    // A restore that an earlier start left unfinished was rolled back: where its data was set
    // aside ("" when nowhere).
    std::optional<std::string> interruptedFolder;
};
// Installs a restore an earlier run staged and removes abandoned backup work folders. The result
// goes to StartupRestore for AppConfig; a failure is logged to the support log.
PendingRestoreOutcome runPendingRestore(PendingRestoreService& service);

// AppConfig's collaborators in this build.
AppConfigDependencies makeAppConfigDependencies(std::shared_ptr<CredentialStore> credentials,
                                                std::shared_ptr<PendingRestoreService> pendingRestore);

// The setup wizard's logo store, recovery key and sign-up page in this build.
SetupWizardOptions makeSetupWizardOptions();

// The login screen's remembered-password vault over the shared credential store.
LoginScreenOptions makeLoginScreenOptions(std::shared_ptr<CredentialStore> credentials);

struct StartupEnvironment {
    std::shared_ptr<PendingRestoreService> pendingRestore;
    // Creates the application state; called only when start-up goes on to the root view.
    std::function<std::unique_ptr<AppConfig>()> createAppConfig;
    // The restart screen's action. None: restartApplication.
    std::function<void()> restartApplication;
    // Hands the window to the window service. None: WindowService::initialize.
    std::function<void(QWidget*)> initializeWindow;
    RootViewOptions rootView;
    // The operating system's preferred languages (for the restart screen). Empty: the system's.
    QStringList preferredLanguages;
};

// What start-up leaves running: the window, and the application state with its initialisation.
// Destroying it closes the window, waits for running background work and then drops the state.
class StartedApplication {
public:
    ~StartedApplication();

    QWidget* window() const { return _window.get(); }
    // Null on the restart screen, where no application state is created.
    BrevantShelvoraApp* rootView() const;
    CloudBackupStartupFailure* restartScreen() const;
    AppConfig* appConfig() const { return _config.get(); }
    // Blocks until AppConfig's initialisation has returned (or failed).
    void waitForConfigInitialization();

private:
    friend std::unique_ptr<StartedApplication> startApplication(StartupEnvironment environment);

    std::unique_ptr<AppConfig> _config;
    std::thread _initialization;
    std::unique_ptr<QWidget> _window;
};

// Runs the pending restore and shows what follows: the restart screen alone when it failed,
// otherwise the root view, whose splash starts the rest of start-up. AppConfig's initialisation
// runs on a worker beside the first screens.
std::unique_ptr<StartedApplication> startApplication(StartupEnvironment environment);

}  // namespace shelvora
