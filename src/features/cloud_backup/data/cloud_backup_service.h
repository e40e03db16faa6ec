#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/config/app_config_dependencies.h"
#include "core/utils/clock.h"
#include "core/utils/one_shot_timer.h"
#include "features/cloud_backup/crypto/cloud_backup_recovery_key.h"
#include "features/cloud_backup/data/cloud_backup_failure.h"
#include "features/cloud_backup/data/cloud_backup_objects.h"
#include "features/cloud_backup/data/cloud_backup_provider.h"
#include "features/cloud_backup/data/portable_backup_service.h"
#include "features/cloud_backup/domain/cloud_backup_settings.h"

namespace shelvora {

class CredentialStore;

// Where a running cloud backup operation stands.
struct CloudBackupOperationProgress {
    std::string stage;  // "preparing", "encrypting", "uploading", "verifying", "downloading", ...
    std::uint64_t completed = 0;
    std::uint64_t total = 0;
    // Nothing while the total is unknown.
    std::optional<double> fraction() const;
    bool operator==(const CloudBackupOperationProgress&) const = default;
};

// What the cloud backup service reads of the application; AppConfig answers it in the
// application, tests answer it directly.
class CloudBackupHost {
public:
    virtual ~CloudBackupHost() = default;
    virtual bool isLocalMode() const = 0;
    virtual bool isAdmin() const = 0;
    virtual std::string currentUserKey() const = 0;
    virtual std::optional<std::string> tenantId() const = 0;
    virtual std::string apiEndpoint() const = 0;
    // The local data directory ("<data>/local"): settings, key and token scope.
    virtual std::filesystem::path localDataDirectory() const = 0;
    virtual BackupService& localBackups() = 0;
    virtual bool saveConfig() = 0;
    // Whether the password is the signed-in administrator's own.
    virtual bool verifyCurrentPassword(const std::string& password) = 0;
};

// The encrypted backups of this installation in the administrator's own cloud drive, and the
// restore of one of them. Works only for an administrator in local mode while the dashboard has
// activated it for the signed-in user and organization.
//
// Calls are synchronous and run on workers (the schedule on its timer's thread). One operation
// runs at a time: a second is refused with "busy", never queued. One mutex covers the busy test
// and every field a screen reads; listeners hear of changes after it is released (progress at
// most ten times a second). Failures are CloudBackupFailure, CloudBackupProviderException,
// CloudBackupCryptoException or the archive's refusals; cloudBackupFailureCode reduces them.
class LocalCloudBackupService final : public CloudBackupService {
public:
    struct Options {
        std::shared_ptr<CloudBackupHost> host;
        std::shared_ptr<CredentialStore> credentials;
        // This service's own portable archive service over the local store.
        std::shared_ptr<PortableBackupService> portable;
        std::shared_ptr<const Clock> clock;        // unset: the system clock
        std::shared_ptr<OneShotTimer> timer;       // unset: a timer thread on the clock
        // The drive addresses, the browser and the waits; unset: the deployment's defaults.
        std::function<CloudBackupProviderEnvironment()> providerEnvironment;
        // Starts the application again and ends this process; unset: a restart fails.
        std::function<void()> restartProcess;
        // Called with the name of each step of a backup once it is reached (tests stop there).
        std::function<void(std::string_view)> crashPoint;
    };

    static constexpr std::chrono::seconds kTickInterval{30};

    explicit LocalCloudBackupService(Options options);
    ~LocalCloudBackupService() override;
    LocalCloudBackupService(const LocalCloudBackupService&) = delete;
    LocalCloudBackupService& operator=(const LocalCloudBackupService&) = delete;

    // Session and loading
    void setSessionActive(bool active) override;
    bool canAccess() const override;
    void initialize(const std::string& callbackMessage) override;

    // What screens show
    CloudBackupSettings settings() const;
    CloudBackupAccountState accountState() const;
    std::optional<CloudBackupOperationProgress> progress() const;
    bool hasRecoveryKey() const;
    bool upToDate() const;
    std::optional<std::string> warningCode() const;
    bool restartRequired() const;
    std::optional<std::string> errorCode() const;
    bool isBusy() const;
    bool isInitialized() const;

    // Operations
    CloudBackupObjectPage listBackups(const std::optional<std::string>& pageToken = {});
    void backupNow(bool scheduled = false);
    void connect();
    void disconnect();
    void saveSettings(const CloudBackupSettings& newSettings);
    void saveRecoveryKey(const CloudBackupRecoveryKey& key, const std::string& confirmationText);
    // The stored key, only after the administrator's own password.
    CloudBackupRecoveryKey recoveryKeyForDisplay(const std::string& password);
    PortableRestorePreview prepareRestore(const CloudBackupObject& object, const CloudBackupRecoveryKey& key);
    void scheduleRestore(const PortableRestorePreview& preview);
    void discardRestore(const PortableRestorePreview& preview);
    void restartAfterRestore();
    void cancel();
    void dispose();

    // One turn of the schedule (the timer calls it every 30 seconds while activated).
    void tick();

    int addChangeListener(std::function<void()> listener);
    void removeChangeListener(int id);

    // Where an interrupted upload waits to be resumed: outside every "work-" folder.
    std::filesystem::path pendingUploadFolder() const;

private:
    void authorize() const;
    bool canAccessLocked() const;  // caller holds _mutex
    void load();
    std::shared_ptr<CloudBackupProvider> makeProvider(const CloudBackupSettings& settings) const;
    void persist(const CloudBackupSettings& settings, CloudBackupCancellation* token);
    void setProgress(const std::string& stage, std::uint64_t done, std::uint64_t total);
    void notify();
    void armTimer();
    bool stopRequested(const CloudBackupCancellation& token) const;
    void crashPoint(std::string_view step) const;
    CloudBackupSettings::Time now() const;

    // One operation: authorized, initialized and not busy, with its own cancellation token.
    void operation(const std::string& stage, const std::function<void(CloudBackupCancellation&)>& body);
    void checkpoint(const CloudBackupCancellation& token) const;

    void runBackup(CloudBackupCancellation& token, bool scheduled);
    bool alreadyProtected(const std::string& fingerprint, CloudBackupCancellation& token);
    void retain(const std::string& newObjectId, CloudBackupCancellation& token);

    Options _options;
    std::shared_ptr<const Clock> _clock;
    std::shared_ptr<OneShotTimer> _timer;

    mutable std::mutex _mutex;
    CloudBackupSettings _settings = CloudBackupSettings::fresh();
    CloudBackupAccountState _accountState;
    std::optional<CloudBackupOperationProgress> _progress;
    std::chrono::steady_clock::time_point _lastProgressNotice{};
    bool _hasRecoveryKey = false;
    bool _upToDate = false;
    std::optional<std::string> _warningCode;
    bool _restartRequired = false;
    std::optional<std::string> _errorCode;
    std::string _dataDirectoryPath;
    std::filesystem::path _settingsFile;
    std::optional<std::string> _scopeOwnerId;
    std::optional<std::string> _scopeTenantId;
    bool _initialized = false;
    std::shared_future<void> _pendingLoad;
    std::condition_variable _idle;
    std::shared_ptr<CloudBackupCancellation> _active;
    std::shared_ptr<CloudBackupProvider> _provider;
    std::string _callbackMessage;
    std::uint64_t _timerGeneration = 0;
    bool _disposed = false;

    std::mutex _listenerMutex;
    std::map<int, std::shared_ptr<std::function<void()>>> _listeners;
    int _nextListener = 1;
};

}  // namespace shelvora
