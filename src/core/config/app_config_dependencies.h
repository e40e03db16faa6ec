#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/api/http_client.h"
#include "core/config/app_settings.h"
#include "core/database/store_open_failure.h"
#include "core/services/backup_record.h"
#include "core/services/network_diagnostic_result.h"
#include "core/utils/clock.h"

namespace shelvora {

class AppConfig;

// What the service wiring needs to build the clients and services of one mode.
struct BackendSettings {
    AppMode mode = AppMode::Local;
    std::string apiEndpoint;
    std::string language;
};

// Holds one implementation of every service interface for the current mode.
class BackendManager {
public:
    virtual ~BackendManager() = default;
    // Once, during start-up: network diagnostics, then the services of `settings.mode`.
    virtual void initialize(const BackendSettings& settings) = 0;
    // Rebuilds the REST clients and every service after a change of mode or language.
    virtual void rebuildServices(const BackendSettings& settings) = 0;
};

// The scheduled local backups. Calls are synchronous and run on workers, never on the UI thread;
// refusals are StateError with the sentence a screen shows after "Bad state: ".
class BackupService {
public:
    virtual ~BackupService() = default;
    // Once; loads the backup settings and schedules the next run in local mode only.
    virtual void initialize() = 0;
    // The settings in force.
    virtual BackupConfiguration configuration() const = 0;
    // Local mode only: validates the settings and the folder, keeps them, then stores the
    // normalised folder through AppConfig::setBackupLocation. Throws StateError with a message a
    // screen shows; nothing changes then.
    virtual void saveConfiguration(const BackupConfiguration& configuration) = 0;

    // The runs, newest start first.
    virtual std::vector<BackupRecord> history() const { return {}; }
    // Where the running backup stands; nothing while idle.
    virtual std::optional<BackupProgress> progress() const { return std::nullopt; }
    virtual bool isRunning() const { return false; }
    // Runs one verified backup of the configured type and answers its record (a cancelled run
    // answers its record too); a failed run is recorded, then thrown.
    virtual BackupRecord backupNow(const std::string& trigger) {
        (void)trigger;
        throw std::logic_error("local backups are not available");
    }
    // Checks the record's archive again; throws StateError with the reason.
    virtual void verifyBackup(const BackupRecord& record) { (void)record; }
    // Reads every page of the local database on demand (normally only after a session that did
    // not close). Throws DatabaseDamagedError when it is damaged, StateError for a refusal.
    virtual void checkDatabase() { throw std::logic_error("the local database check is not available"); }
    // Deletes the record's archive and entry; the only completed backup is kept.
    virtual void deleteBackup(const BackupRecord& record) { (void)record; }
    // Asks the running backup to stop at its next check.
    virtual void cancelCurrentBackup() {}
    // While a restore is staged: refuses every action and schedules nothing.
    virtual void suspendForRestore() {}
    virtual void resumeAfterFailedRestore() {}
    // Called (on any thread) after the settings, the history or the progress changed.
    virtual int addChangeListener(std::function<void()> listener) {
        (void)listener;
        return 0;
    }
    virtual void removeChangeListener(int id) { (void)id; }
};

// The encrypted cloud backups; started by the screens that use them, never by start-up. The
// dashboard switches the session on and off; the cloud backup panel reaches the full service.
class CloudBackupService {
public:
    virtual ~CloudBackupService() = default;
    // On for the signed-in administrator in local mode (starts the schedule), off at sign-out
    // (cancels the running operation).
    virtual void setSessionActive(bool active) { (void)active; }
    virtual bool canAccess() const { return false; }
    // Loads the settings and the account; `callbackMessage` is the page the browser shows after a
    // drive sign-in. Synchronous: call it on a worker. Throws the failure.
    virtual void initialize(const std::string& callbackMessage) { (void)callbackMessage; }
};

// Who saves the business profile: the first-run setup, which creates the organization and its
// first administrator before anyone can sign in, or the signed-in user, whose rights the store
// checks.
enum class ProfileSaveContext { SignedInUser, FirstRunSetup };

// The organization and its administrator as the local database keeps them. Rows are maps of
// column name to value. The reads serve start-up before anyone signs in. Failures (a refusal
// included) are thrown to the caller.
class BusinessProfileStore {
public:
    virtual ~BusinessProfileStore() = default;
    // The organization's own profile user (system administrator first, then an admin, then any).
    virtual std::optional<nlohmann::json> getUserInfo() = 0;
    virtual void saveUserInfo(const nlohmann::ordered_json& values, ProfileSaveContext context) = 0;
    // The single organization profile row.
    virtual std::optional<nlohmann::json> getLibraryInfo() = 0;
    virtual void saveLibraryInfo(const nlohmann::ordered_json& values, ProfileSaveContext context) = 0;
};

// The acting staff member handed to the local store.
struct SessionActor {
    std::optional<std::string> userId;
    bool hasFullAccess = false;
    std::vector<std::string> libraryIds;
    std::vector<std::string> permissions;
    // Local mode: the signed-in organization, which the local store takes for every operation in
    // place of any id a request names.
    std::optional<std::string> tenantId;

    bool operator==(const SessionActor&) const = default;
};

// Everything AppConfig calls outside itself, so that each side can be built and tested apart.
// The hooks marked required must be set; AppConfig's constructor refuses without them.
struct AppConfigDependencies {
    // Required. Each runs once in AppConfig's constructor; AppConfig owns what they answer.
    std::function<std::unique_ptr<BackendManager>(AppConfig&)> createBackendManager;
    std::function<std::unique_ptr<BackupService>(AppConfig&)> createBackupService;
    std::function<std::unique_ptr<CloudBackupService>(AppConfig&)> createCloudBackupService;
    // Required.
    std::shared_ptr<BusinessProfileStore> businessProfile;
    // Required: opens, keys and migrates the local database (waits for a run already going).
    std::function<void()> initLocalDatabase;
    // Why the local database's last opening failed, until one succeeds. Unset: never known.
    std::function<std::optional<StoreOpenFailure>()> localDatabaseFailure;
    // Required: replaces the local store's actor context.
    std::function<void(const SessionActor&)> setLocalActor;
    // Required: forgets every remembered local-mode password.
    std::function<void()> clearLocalCredentials;
    // Required: deletes the journal of a restore that start-up finished.
    std::function<void()> acknowledgeRestoredSession;

    // The organization of a restore that the entry point finished, if any, and the clearing of
    // that hand-over once it is acknowledged. Unset: no restore.
    std::function<std::optional<std::string>()> restoredTenantId;
    std::function<void()> clearStartupRestore;

    // Sends one request (HttpClient::send in the application). Unset: the cloud endpoint cannot
    // be reached.
    std::function<HttpResult(const HttpRequest& request)> sendHttp;
    // Why the URL cannot be reached. Unset: unknown.
    std::function<NetworkDiagnosticResult(const std::string& url)> diagnoseNetwork;

    // Unset: the system clock.
    std::shared_ptr<const Clock> clock;
};

}  // namespace shelvora
