#include "app/startup.h"

#include "core/database/sqlite/engine_settings.h"
#include "core/database/sqlite/local_business_profile_store.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/cloud_session.h"
#include "core/services/preferences_store.h"

#include <QApplication>
#include <QDesktopServices>
#include <QThread>
#include <QUrl>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QThreadPool>
#include <QTimer>

#include <sqlcipher/sqlite3.h>

#include <stdexcept>

#include "app/cloud_backup_session.h"
#include "features/dashboard/presentation/migration_remap_availability_controller.h"
#include "app/scheduled_report_runner_session.h"
#include "core/api/http_client.h"
#include "core/config/app_config.h"
#include "core/config/env.h"
#include "core/config/paths.h"
#include "core/localization/app_localizations.h"
#include "core/localization/restore_texts.h"
#include "core/database/sqlite/database_key_provider.h"
#include "core/database/sqlite/password_hash_salt.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/local_cover_storage.h"
#include "core/database/sqlite/modules/collection_items/search_text_idle_merges.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/credential_store.h"
#include "core/services/installation_key_store.h"
#include "core/services/backup_service/app_config_backup_host.h"
#include "core/services/backup_service/local_backup_service.h"
#include "core/services/logo_service.h"
#include "core/services/profile_image_service.h"
#include "core/services/image_compression_service.h"
#include "core/services/login_credential_vault.h"
#include "core/services/network_diagnostic_service.h"
#include "core/services/security_service.h"
#include "core/printing/report_export_pdf/report_export_pdf.h"
#include "core/theme/app_logo.h"
#include "core/theme/app_theme.h"
#include "core/utils/debug_print.h"
#include "platform/qt_image_codec.h"
#include "core/utils/support_logger.h"
#include "core/utils/single_instance_lock.h"
#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/utils/timezone_utils.h"
#include "core/widgets/localization_scope.h"
#include "features/cloud_backup/crypto/installation_recovery_key.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"
#include "features/cloud_backup/data/app_config_cloud_backup_host.h"
#include "features/cloud_backup/data/cloud_backup_endpoints.h"
#include "features/cloud_backup/data/cloud_backup_service.h"
#include "features/cloud_backup/data/portable_backup_service.h"
#include "features/startup/presentation/cloud_backup_startup_failure.h"
#include "features/startup/presentation/startup_failure_text.h"
#include "platform/application_restart.h"
#include "platform/keychain_credential_store.h"
#include "platform/qt_image_codec.h"
#include "platform/window_service.h"

namespace shelvora {

// --- Foundation --------------------------------------------------------------------------------

InstanceClaim claimSingleInstance() {
    InstanceClaim claim;
    try {
        claim.lock = SingleInstanceLock::tryAcquire(PathHelper::getDataDirectory());
        claim.alreadyRunning = !claim.lock;
        if (claim.alreadyRunning) SupportLogger::log("App starting: another start is already running; this one ends.");
    } catch (const std::exception& error) {
        SupportLogger::log(std::string("App starting: the single-instance lock is unavailable: ") + error.what());
    }
    return claim;
}

void showAlreadyRunning(const QStringList& preferredLanguages) {
    const QStringList languages = preferredLanguages.isEmpty() ? QLocale::system().uiLanguages() : preferredLanguages;
    const auto& texts = lookupAppLocalizations(CloudBackupStartupFailure::startupLanguage(languages));
    const auto message = texts.startup_alreadyRunning();
    QMessageBox::information(nullptr, QString::fromLatin1(BrevantShelvoraApp::kTitle),
                             QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
}

void initSupportLog() {
    SupportLogger::init();
    SupportLogger::log("App starting: Universal Logger initialized.");
}

std::string sqlCipherRuntimeVersion() {
    // The engine is linked into the program, so there is no library to locate and load first;
    // this is its first use.
    std::string version = std::string(sqlite3_libversion()) + " (" + sqlite3_sourceid() + ")";
    sqlite::prepareEngine();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot open an in-memory database: " + message);
    }
    std::string cipher;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        if (const unsigned char* text = sqlite3_column_text(statement, 0)) cipher = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (cipher.empty()) throw std::runtime_error("the SQLite library " + version + " has no SQLCipher support");
    return version + ", SQLCipher " + cipher;
}

void logSqlCipherRuntime() {
    try {
        debugPrint("SQLCipher: Runtime Version: " + sqlCipherRuntimeVersion());
    } catch (const std::exception& error) {
        debugPrint(std::string("SQLCipher: Initialization error: ") + error.what());
    }
}

void loadTimeZones() {
    // Loads ICU's zone database once, here rather than on the first screen that formats a date.
    // ICU's default zone is left alone: the date helpers read it as the machine's local time, and
    // their own default display zone is already "UTC".
    if (!TimezoneUtils::isValidTimezone("UTC")) debugPrint("TimeZones: The time-zone database could not be loaded.");
}

std::shared_ptr<CredentialStore> configureLocalStore() {
    auto credentials = createCredentialStore();
    auto installationKeys = createInstallationKeyStore();

    SqliteDatabaseOptions storeOptions;
    storeOptions.keyProvider = std::make_shared<DatabaseKeyProvider>(installationKeys);
    SqliteDatabase::configure(std::move(storeOptions));
    // Local covers are re-encoded as WebP with the platform's codec.
    SqliteDatabase::instance().collectionItems().covers().setImageCodec(std::make_shared<QtImageCodec>());
    // The catalogue's search indexes merge on the store's background work, apart from the writes.
    SqliteDatabase::instance().collectionItems().searchTextMerges().mergeAtIdle();
    // Report exports ask for their PDF pages from the printing layer.
    installReportExportPdfWriter();

    SecurityKeySources keys;
    keys.stringEncryptionKey = [installationKeys]() -> std::string {
        if (auto setting = env::setting(env::kStringEncryptionKey)) return *setting;
        return installationKeys->getOrCreate("string-encryption-key");
    };
    // The password salt lives with the organization's data in the local store; a deployment may
    // pin it instead.
    keys.passwordHashSalt = []() -> std::string {
        if (auto salt = env::setting(env::kPasswordHashSalt)) return *salt;
        return getOrCreatePasswordHashSalt(SqliteDatabase::instance());
    };
    SecurityService::configureKeys(std::move(keys));
    return credentials;
}

// --- Pending restore ---------------------------------------------------------------------------

PendingRestoreOutcome runPendingRestore(PendingRestoreService& service) {
    try {
        StartupRestore::set(service.applyPendingRestore());
        service.cleanupAbandonedStaging();
        return {.interruptedFolder = service.interruptedRestoreFolder()};
    } catch (...) {
        PendingRestoreOutcome outcome{true, startupRestoreFailureText(std::current_exception())};
        // Logged as the state error it stands for.
        SupportLogger::error("PortableBackup", "startup restore", "Bad state: " + outcome.failureText);
        return outcome;
    }
}

// --- Application state -------------------------------------------------------------------------

// Opens the drive's sign-in page in the system browser, on the UI thread.
static bool openCloudBackupBrowser(const std::string& url) {
    const QUrl address(QString::fromStdString(url));
    if (QThread::currentThread() == qApp->thread()) return QDesktopServices::openUrl(address);
    bool opened = false;
    QMetaObject::invokeMethod(
        qApp, [&] { opened = QDesktopServices::openUrl(address); }, Qt::BlockingQueuedConnection);
    return opened;
}

AppConfigDependencies makeAppConfigDependencies(std::shared_ptr<CredentialStore> credentials,
                                                std::shared_ptr<PendingRestoreService> pendingRestore) {
    AppConfigDependencies d;
    // One cloud session for the whole run; its token lives in the credential store.
    auto session = std::make_shared<CloudSessionService>(
        std::make_shared<JsonFilePreferencesStore>(JsonFilePreferencesStore::defaultFile()), credentials);
    // Deleting a picture needs no image work, but the service is built over the codec all the same.
    auto codec = std::make_shared<QtImageCodec>();
    auto compression = std::make_shared<ImageCompressionService>(*codec);
    auto profileImages = std::make_shared<ProfileImageService>(*compression);
    d.createBackendManager = makeBackendManagerFactory(
        {.session = std::move(session),
         .deleteProfileImage = [codec, compression, profileImages](const std::filesystem::path& path) {
             return profileImages->deleteProfileImage(path);
         },
         .saveMemberProfileImage = [codec, compression, profileImages](std::string_view bytes, std::string_view stem) {
             return profileImages->saveProfileImage(bytes, false, stem,
                                                    ProfileImageSaveOptions{.deleteExisting = false, .versioned = true});
         }});
    d.createBackupService = [](AppConfig& config) {
        SqliteDatabase& database = SqliteDatabase::instance();
        return std::make_unique<LocalBackupService>(std::make_shared<AppConfigBackupHost>(config, database), database,
                                                    LocalBackupService::Options{});
    };
    d.createCloudBackupService = [credentials](AppConfig& config) -> std::unique_ptr<CloudBackupService> {
        SqliteDatabase& database = SqliteDatabase::instance();
        LocalCloudBackupService::Options options;
        options.host = std::make_shared<AppConfigCloudBackupHost>(config, database);
        options.credentials = credentials;
        options.portable = std::make_shared<PortableBackupService>(
            database, PortableBackupService::Options{.dataDirectory = [] { return PathHelper::getDataDirectory(); },
                                                     .privateRoot = [] { return AppConfigBackupHost::privateBackupFolder(); }});
        options.providerEnvironment = [] {
            CloudBackupProviderEnvironment environment;
            environment.endpoints = CloudBackupEndpoints::fromEnvironment();
            environment.openBrowser = openCloudBackupBrowser;
            return environment;
        };
        options.restartProcess = [] { restartApplication(); };
        return std::make_unique<LocalCloudBackupService>(std::move(options));
    };
    d.businessProfile = std::make_shared<LocalBusinessProfileStore>([]() -> SqliteDatabase& { return SqliteDatabase::instance(); });
    d.initLocalDatabase = [] {
        SqliteDatabase& store = SqliteDatabase::instance();
        store.init();
        // After an upgrade the catalogue's one-time repairs run here, under the splash, rather
        // than at the first catalogue page; otherwise this is a few reads. A failure is left to
        // the first catalogue call, which runs the step again and reports it there.
        try {
            store.collectionItems().schema().ensureTables();
        } catch (const std::exception& failure) {
            SupportLogger::log(std::string("Startup: catalogue schema step failed: ") + failure.what());
        }
    };
    // The opening's failure, else damage the whole-file check after a crash found since.
    d.localDatabaseFailure = [] {
        SqliteDatabase& store = SqliteDatabase::instance();
        if (auto failure = store.openFailure()) return failure;
        return store.wholeFileDamage();
    };
    d.setLocalActor = [](const SessionActor& actor) {
        std::optional<std::vector<std::string>> permissions;
        if (!actor.hasFullAccess) permissions = actor.permissions;
        SqliteDatabase::instance().setCurrentActorContext(actor.hasFullAccess, actor.libraryIds, actor.userId,
                                                          std::move(permissions), actor.tenantId);
    };
    d.clearLocalCredentials = [credentials] { LoginCredentialVault(*credentials).clearLocalCredentials(); };
    d.acknowledgeRestoredSession = [pendingRestore] { pendingRestore->acknowledgeRestoredSession(); };
    d.restoredTenantId = []() -> std::optional<std::string> {
        if (auto restored = StartupRestore::get()) return restored->tenantId;
        return std::nullopt;
    };
    d.clearStartupRestore = [] { StartupRestore::clear(); };
    // One client per call: calls may come from several workers at once.
    d.sendHttp = [](const HttpRequest& request) { return HttpClient().send(request); };
    d.diagnoseNetwork = [](const std::string& url) { return NetworkDiagnosticService().diagnose(url); };
    return d;
}

// --- Setup wizard ------------------------------------------------------------------------------

SetupWizardOptions makeSetupWizardOptions() {
    SetupWizardOptions options;
    auto codec = std::make_shared<QtImageCodec>();
    auto compression = std::make_shared<ImageCompressionService>(*codec);
    auto logos = std::make_shared<LogoService>(*compression);
    auto lock = std::make_shared<std::mutex>();  // one call at a time on the shared service
    options.logoPath = [codec, compression, logos, lock] {
        std::lock_guard guard(*lock);
        return logos->getLogoPath();
    };
    options.saveLogo = [codec, compression, logos, lock](const std::filesystem::path& picture) {
        std::lock_guard guard(*lock);
        return logos->saveLogo(picture);
    };
    options.recoveryKey = []() -> RecoveryKeyNotice {
        if (env::setting(env::kDatabaseKey)) return {RecoveryKeyNotice::Source::DeploymentSetting, {}};
        if (auto key = createInstallationKeyStore()->find(DatabaseKeyProvider::kCredentialName)) {
            // The grouped text with its checksum, which survives being written down and typed back.
            return {RecoveryKeyNotice::Source::Installation, InstallationRecoveryKey::textForSecret(*key).value_or(*key)};
        }
        return {};
    };
    const std::string web = env::setting(env::kCloudWebUrl).value_or(env::kDefaultCloudWebUrl);
    options.registerUrl = QString::fromStdString(web + "/register");
    return options;
}

// --- Login screen ------------------------------------------------------------------------------

LoginScreenOptions makeLoginScreenOptions(std::shared_ptr<CredentialStore> credentials) {
    LoginScreenOptions options;
    if (credentials) {
        // The vault holds a reference: the lambda's copy keeps the store alive as long as it.
        auto holder = std::make_shared<std::pair<std::shared_ptr<CredentialStore>, std::unique_ptr<LoginCredentialVault>>>();
        holder->first = credentials;
        holder->second = std::make_unique<LoginCredentialVault>(*credentials);
        options.vault = std::shared_ptr<LoginCredentialVault>(holder, holder->second.get());
    }
    return options;
}

// --- The view tree -----------------------------------------------------------------------------

StartedApplication::~StartedApplication() {
    _window.reset();
    // Background work may still hold the application state; let it finish first.
    QThreadPool::globalInstance()->waitForDone();
    waitForConfigInitialization();
    _config.reset();
}

BrevantShelvoraApp* StartedApplication::rootView() const { return qobject_cast<BrevantShelvoraApp*>(_window.get()); }

CloudBackupStartupFailure* StartedApplication::restartScreen() const {
    return qobject_cast<CloudBackupStartupFailure*>(_window.get());
}

void StartedApplication::waitForConfigInitialization() {
    if (_initialization.joinable()) _initialization.join();
}

// Says, once the window is up, that the last restore did not finish and the earlier data was kept;
// names the folder its data was set aside in only when there is one.
static void showInterruptedRestoreNotice(QWidget* window, const std::string& folder) {
    QTimer::singleShot(0, window, [window, folder] {
        const RestoreTexts& texts = restoreTexts(LocalizationScope::current().language());
        QString message = LocalizationScope::text(folder.empty() ? texts.restoreRolledBack : texts.restoreInterrupted);
        message.replace(QStringLiteral("{folder}"), QString::fromStdString(folder));
        auto* notice = new QMessageBox(QMessageBox::Information, QString::fromLatin1(BrevantShelvoraApp::kTitle), message,
                                       QMessageBox::Ok, window);
        notice->setObjectName(QStringLiteral("restoreInterruptedNotice"));
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->open();
    });
}

// Hears of damage the process-wide store finds once open (nothing without a configured store).
static std::function<void()> watchLocalStoreDamage(std::function<void(const StoreOpenFailure&)> heard) {
    if (!SqliteDatabase::configured()) return [] {};
    const auto id = SqliteDatabase::instance().addDamageListener(std::move(heard));
    return [id] { SqliteDatabase::instance().removeDamageListener(id); };
}

std::unique_ptr<StartedApplication> startApplication(StartupEnvironment environment) {
    if (!environment.initializeWindow) environment.initializeWindow = [](QWidget* window) { WindowService::initialize(window); };
    if (!environment.rootView.watchStoreDamage) environment.rootView.watchStoreDamage = watchLocalStoreDamage;
    if (!environment.restartApplication) environment.restartApplication = [] { restartApplication(); };
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());

    auto started = std::unique_ptr<StartedApplication>(new StartedApplication);
    const PendingRestoreOutcome restore = runPendingRestore(*environment.pendingRestore);
    if (restore.failed) {
        // No configuration is read on this run: the system's language and light or dark setting.
        const QStringList languages =
            environment.preferredLanguages.isEmpty() ? QLocale::system().uiLanguages() : environment.preferredLanguages;
        const std::string language = CloudBackupStartupFailure::startupLanguage(languages);
        if (application) AppTheme::apply(*application, ThemeMode::System, language);
        LocalizationScope::setLanguage(language);

        // A restore that fails the same way at every start can be given up; its copies are kept.
        auto giveUp = [service = environment.pendingRestore, restart = environment.restartApplication] {
            service->abandonPendingRestore();
            restart();
        };
        auto* screen = new CloudBackupStartupFailure(environment.restartApplication, std::move(giveUp));
        screen->setWindowTitle(QString::fromLatin1(BrevantShelvoraApp::kTitle));
        screen->setWindowIcon(AppLogo::icon());
        started->_window.reset(screen);
        environment.initializeWindow(screen);
        environment.rootView.window.setToNormal(screen->windowTitle(), false, std::nullopt);
        return started;
    }

    // Stored pictures (covers, shelf pictures) are read only from inside the local data folder.
    CoverPreviewFrame::setDataFolder(PathHelper::getLocalDataDirectory());
    started->_config = environment.createAppConfig();
    AppConfig* config = started->_config.get();
    started->_initialization = std::thread([config] {
        try {
            // A migration that ended with the program left its decrypted working copy behind.
            legacy_migration::LegacyMigrationService().removeLeftWorkingDirectories();
        } catch (const std::exception& failure) {
            SupportLogger::error("LegacyMigration", "startupCleanup", failure.what());
        }
        try {
            config->initialize();
        } catch (const std::exception& failure) {
            // The splash shows a failed database opening on the repair screen; after another
            // failure it goes on with the values present.
            SupportLogger::error("AppConfig", "initialize", failure.what());
            config->endLoadingAfterFailure();
        }
    });

    // The dashboard switches the cloud backup session on and off for the signed-in administrator.
    environment.rootView.dashboard.seams.cloudBackup = std::make_shared<AppConfigCloudBackupSession>(*config);
    installScheduledReportRunner(environment.rootView.dashboard.seams, *config);
    environment.rootView.dashboard.seams.createRemap = migrationRemapAvailabilityFactory(*config);
    auto* root = new BrevantShelvoraApp(*config, environment.rootView);
    started->_window.reset(root);
    environment.initializeWindow(root);
    root->start();
    if (restore.interruptedFolder) showInterruptedRestoreNotice(root, *restore.interruptedFolder);
    return started;
}

}  // namespace shelvora
