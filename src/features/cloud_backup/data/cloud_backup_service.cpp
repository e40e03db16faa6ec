#include "features/cloud_backup/data/cloud_backup_service.h"

#include <algorithm>

#include "core/services/credential_store.h"
#include "core/utils/support_logger.h"
#include "features/cloud_backup/crypto/cloud_backup_codec.h"
#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"
#include "features/cloud_backup/crypto/cloud_backup_key_vault.h"
#include "features/cloud_backup/data/cloud_backup_endpoints.h"
#include "features/cloud_backup/data/cloud_backup_settings_file.h"
#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"

// The session, the state screens read, the schedule and the operations other than the backup run
// (cloud_backup_service_backup.cpp).
namespace shelvora {
namespace {

namespace fs = std::filesystem;
namespace settings_file = cloud_backup_settings_file;

// At most eight timed notices a second, so that with the stage changes and completions told at
// once the panel hears of progress no more than ten times a second.
constexpr auto kProgressNoticeGap = std::chrono::milliseconds(125);

std::optional<CloudBackupProviderKind> serviceProviderKind(const std::string& name) {
    if (name == "googleDrive") return CloudBackupProviderKind::googleDrive;
    if (name == "oneDrive") return CloudBackupProviderKind::oneDrive;
    return std::nullopt;
}

}  // namespace

std::optional<double> CloudBackupOperationProgress::fraction() const {
    if (total < 1) return std::nullopt;
    return std::clamp(static_cast<double>(completed) / static_cast<double>(total), 0.0, 1.0);
}

LocalCloudBackupService::LocalCloudBackupService(Options options)
    : _options(std::move(options)),
      _clock(_options.clock ? _options.clock : std::make_shared<SystemClock>()),
      _timer(_options.timer ? _options.timer : std::make_shared<ThreadOneShotTimer>(_clock)) {}

LocalCloudBackupService::~LocalCloudBackupService() {
    dispose();
    // The running operation (on a worker or the timer's thread) uses this object until it ends;
    // it was cancelled above, so it ends at its next check.
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return !_active; });
    lock.unlock();
    _timer.reset();
}

CloudBackupSettings::Time LocalCloudBackupService::now() const { return _clock->now(); }

void LocalCloudBackupService::crashPoint(std::string_view step) const {
    if (_options.crashPoint) _options.crashPoint(step);
}

// --- Session -----------------------------------------------------------------------------------

bool LocalCloudBackupService::canAccessLocked() const {
    const CloudBackupHost& host = *_options.host;
    return host.isLocalMode() && host.isAdmin() && _scopeOwnerId && *_scopeOwnerId == host.currentUserKey() &&
           _scopeTenantId && _scopeTenantId == host.tenantId() && !_restartRequired;
}

bool LocalCloudBackupService::canAccess() const {
    std::lock_guard lock(_mutex);
    return canAccessLocked();
}

void LocalCloudBackupService::authorize() const {
    if (!canAccess()) throw CloudBackupFailure("permission_required");
}

void LocalCloudBackupService::checkpoint(const CloudBackupCancellation& token) const {
    token.check();
    authorize();
}

bool LocalCloudBackupService::stopRequested(const CloudBackupCancellation& token) const {
    return token.isCancelled() || !canAccess();
}

void LocalCloudBackupService::setSessionActive(bool active) {
    CloudBackupHost& host = *_options.host;
    const bool eligible = active && host.isLocalMode() && host.isAdmin();
    const std::optional<std::string> owner = eligible ? std::optional(host.currentUserKey()) : std::nullopt;
    const std::optional<std::string> tenant = owner ? host.tenantId() : std::nullopt;
    std::shared_ptr<CloudBackupCancellation> running;
    {
        std::lock_guard lock(_mutex);
        if (_disposed || (owner == _scopeOwnerId && tenant == _scopeTenantId)) return;
        _scopeOwnerId = owner;
        _scopeTenantId = tenant;
        ++_timerGeneration;
        running = _active;
    }
    _timer->cancel();
    if (running) running->cancel();
    if (owner) armTimer();
    notify();
}

void LocalCloudBackupService::armTimer() {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(_mutex);
        if (_disposed || !_scopeOwnerId || _restartRequired) return;
        generation = _timerGeneration;
    }
    _timer->start(now() + kTickInterval, [this, generation] {
        {
            std::lock_guard lock(_mutex);
            if (_disposed || generation != _timerGeneration) return;
        }
        tick();
        armTimer();
    });
}

void LocalCloudBackupService::initialize(const std::string& callbackMessage) {
    authorize();
    std::shared_future<void> pending;
    std::promise<void> mine;
    {
        std::lock_guard lock(_mutex);
        _callbackMessage = callbackMessage;
        if (_initialized) return;
        if (_pendingLoad.valid()) {
            pending = _pendingLoad;
        } else {
            _pendingLoad = mine.get_future().share();
        }
    }
    if (pending.valid()) {
        pending.get();
        return;
    }
    try {
        load();
        {
            std::lock_guard lock(_mutex);
            _initialized = true;
            _pendingLoad = {};
        }
        mine.set_value();
    } catch (...) {
        const std::string code = cloudBackupFailureCode(std::current_exception());
        SupportLogger::error("CloudBackup", "initialize", "CloudBackupFailure(" + code + ")");
        {
            std::lock_guard lock(_mutex);
            _pendingLoad = {};
        }
        mine.set_exception(std::current_exception());
        throw;
    }
    notify();
}

void LocalCloudBackupService::load() {
    const fs::path dataDirectory = _options.host->localDataDirectory();
    const std::string scope = fs::weakly_canonical(fs::absolute(dataDirectory)).lexically_normal().string();
    const fs::path file = settings_file::pathFor(dataDirectory);
    std::optional<CloudBackupSettings> stored;
    try {
        stored = settings_file::read(file);
    } catch (const CloudBackupSettingsFormatError&) {
        // Kept for whoever wants to look at it; the next start begins a new backup set.
        settings_file::keepDamagedAside(file, now());
        SupportLogger::log("CloudBackup: damaged settings file kept aside");
        throw CloudBackupFailure("settings_damaged");
    }
    CloudBackupKeyVault vault(*_options.credentials);
    const bool hasKey = vault.hasKey(scope);
    CloudBackupSettings settings;
    {
        std::lock_guard lock(_mutex);
        _dataDirectoryPath = scope;
        settings = stored ? *stored : _settings;
    }
    auto provider = makeProvider(settings);
    const CloudBackupAccountState state = provider->accountState();
    std::lock_guard lock(_mutex);
    _settings = settings;
    _settingsFile = file;
    _hasRecoveryKey = hasKey;
    _provider = std::move(provider);
    _accountState = state;
}

std::shared_ptr<CloudBackupProvider> LocalCloudBackupService::makeProvider(const CloudBackupSettings& settings) const {
    const auto kind = serviceProviderKind(settings.provider);
    if (!kind) throw CloudBackupFailure("failed");
    CloudBackupOAuthConfiguration configuration;
    configuration.brokerOrigin = cloudBackupBrokerOriginFrom(_options.host->apiEndpoint());
    if (configuration.brokerOrigin.empty()) throw CloudBackupFailure("failed");
    std::string scope;
    {
        std::lock_guard lock(_mutex);
        if (!_callbackMessage.empty()) configuration.callbackMessage = _callbackMessage;
        scope = _dataDirectoryPath;
    }
    CloudBackupProviderEnvironment environment;
    if (_options.providerEnvironment) {
        environment = _options.providerEnvironment();
    } else {
        environment.endpoints = CloudBackupEndpoints::fromEnvironment();
    }
    if (!environment.store) environment.store = _options.credentials.get();
    if (!environment.clock) environment.clock = _clock.get();
    return std::make_shared<CloudBackupProvider>(std::move(configuration), *kind, scope, std::move(environment));
}

// --- What screens read -------------------------------------------------------------------------

CloudBackupSettings LocalCloudBackupService::settings() const {
    std::lock_guard lock(_mutex);
    return _settings;
}
CloudBackupAccountState LocalCloudBackupService::accountState() const {
    std::lock_guard lock(_mutex);
    return _accountState;
}
std::optional<CloudBackupOperationProgress> LocalCloudBackupService::progress() const {
    std::lock_guard lock(_mutex);
    return _progress;
}
bool LocalCloudBackupService::hasRecoveryKey() const {
    std::lock_guard lock(_mutex);
    return _hasRecoveryKey;
}
bool LocalCloudBackupService::upToDate() const {
    std::lock_guard lock(_mutex);
    return _upToDate;
}
std::optional<std::string> LocalCloudBackupService::warningCode() const {
    std::lock_guard lock(_mutex);
    return _warningCode;
}
bool LocalCloudBackupService::restartRequired() const {
    std::lock_guard lock(_mutex);
    return _restartRequired;
}
std::optional<std::string> LocalCloudBackupService::errorCode() const {
    std::lock_guard lock(_mutex);
    return _errorCode;
}
bool LocalCloudBackupService::isBusy() const {
    std::lock_guard lock(_mutex);
    return _active != nullptr;
}
bool LocalCloudBackupService::isInitialized() const {
    std::lock_guard lock(_mutex);
    return _initialized;
}

// --- Listeners ---------------------------------------------------------------------------------

int LocalCloudBackupService::addChangeListener(std::function<void()> listener) {
    std::lock_guard lock(_listenerMutex);
    const int id = _nextListener++;
    _listeners[id] = std::make_shared<std::function<void()>>(std::move(listener));
    return id;
}

void LocalCloudBackupService::removeChangeListener(int id) {
    std::lock_guard lock(_listenerMutex);
    _listeners.erase(id);
}

void LocalCloudBackupService::notify() {
    std::vector<std::shared_ptr<std::function<void()>>> listeners;
    {
        std::lock_guard lock(_listenerMutex);
        for (const auto& [id, listener] : _listeners) listeners.push_back(listener);
    }
    for (const auto& listener : listeners) (*listener)();
}

void LocalCloudBackupService::setProgress(const std::string& stage, std::uint64_t done, std::uint64_t total) {
    bool tell = false;
    {
        std::lock_guard lock(_mutex);
        if (!_active) return;
        const auto steady = std::chrono::steady_clock::now();
        const bool stageChanged = !_progress || _progress->stage != stage;
        tell = stageChanged || done >= total || steady - _lastProgressNotice >= kProgressNoticeGap;
        _progress = CloudBackupOperationProgress{stage, done, total};
        if (tell) _lastProgressNotice = steady;
    }
    if (tell) notify();
}

// --- Operations --------------------------------------------------------------------------------

void LocalCloudBackupService::operation(const std::string& stage,
                                        const std::function<void(CloudBackupCancellation&)>& body) {
    auto token = std::make_shared<CloudBackupCancellation>();
    {
        std::lock_guard lock(_mutex);
        if (!canAccessLocked()) throw CloudBackupFailure("permission_required");
        if (!_initialized) throw CloudBackupFailure("not_initialized");
        if (_active) throw CloudBackupFailure("busy");
        _active = token;
        _progress = CloudBackupOperationProgress{stage, 0, 0};
        _errorCode.reset();
    }
    notify();
    SupportLogger::log("CloudBackup: " + stage + " started");
    const auto finish = [this, &token] {
        {
            std::lock_guard lock(_mutex);
            if (_active == token) _active.reset();
            _progress.reset();
        }
        _idle.notify_all();
        notify();
    };
    try {
        body(*token);
    } catch (...) {
        const std::string code = cloudBackupFailureCode(std::current_exception());
        {
            std::lock_guard lock(_mutex);
            _errorCode = code;
        }
        SupportLogger::error("CloudBackup", stage, "CloudBackupFailure(" + code + ")");
        finish();
        throw;
    }
    SupportLogger::log("CloudBackup: " + stage + " completed");
    finish();
}

void LocalCloudBackupService::persist(const CloudBackupSettings& settings, CloudBackupCancellation* token) {
    if (token) token->check();
    authorize();
    fs::path file;
    {
        std::lock_guard lock(_mutex);
        file = _settingsFile;
    }
    if (file.empty()) throw CloudBackupFailure("not_initialized");
    settings_file::write(file, settings, [this, token] {
        if (token) token->check();
        authorize();
    });
    {
        std::lock_guard lock(_mutex);
        _settings = settings;
    }
    notify();
}

CloudBackupObjectPage LocalCloudBackupService::listBackups(const std::optional<std::string>& pageToken) {
    CloudBackupObjectPage page;
    operation("listing", [&](CloudBackupCancellation& token) {
        std::shared_ptr<CloudBackupProvider> provider;
        {
            std::lock_guard lock(_mutex);
            provider = _provider;
        }
        page = provider->list(token, pageToken);
    });
    return page;
}

void LocalCloudBackupService::backupNow(bool scheduled) {
    operation("preparing", [&](CloudBackupCancellation& token) { runBackup(token, scheduled); });
}

void LocalCloudBackupService::connect() {
    operation("connecting", [&](CloudBackupCancellation& token) {
        std::shared_ptr<CloudBackupProvider> provider;
        {
            std::lock_guard lock(_mutex);
            provider = _provider;
        }
        const CloudBackupAccountState state = provider->connect(token);
        {
            std::lock_guard lock(_mutex);
            _accountState = state;
        }
        authorize();
    });
}

void LocalCloudBackupService::disconnect() {
    operation("disconnecting", [&](CloudBackupCancellation& token) {
        std::shared_ptr<CloudBackupProvider> provider;
        {
            std::lock_guard lock(_mutex);
            provider = _provider;
        }
        provider->disconnect();
        persist(settings().copyWith({.scheduleEnabled = false}), &token);
        const CloudBackupAccountState state = provider->accountState();
        std::lock_guard lock(_mutex);
        _accountState = state;
    });
}

void LocalCloudBackupService::saveSettings(const CloudBackupSettings& newSettings) {
    authorize();
    const CloudBackupSettings current = settings();
    if (current.sameOptions(newSettings)) return;
    if (newSettings.intervalHours < 1 || newSettings.intervalHours > 168 || newSettings.retentionCount < 1 ||
        newSettings.retentionCount > 100 || newSettings.backupSetId != current.backupSetId ||
        !serviceProviderKind(newSettings.provider)) {
        throw CloudBackupFailure("invalid_settings");
    }
    operation("saving", [&](CloudBackupCancellation& token) {
        if (newSettings.scheduleEnabled && !hasRecoveryKey()) throw CloudBackupFailure("key_required");
        CloudBackupSettings previous;
        std::shared_ptr<CloudBackupProvider> previousProvider;
        CloudBackupAccountState previousState;
        std::optional<std::string> owner;
        {
            std::lock_guard lock(_mutex);
            previous = _settings;
            previousProvider = _provider;
            previousState = _accountState;
            owner = _scopeOwnerId;
        }
        try {
            // Only the user's options are taken from the edited copy: a backup that finished
            // after the copy was made keeps its record.
            const CloudBackupSettings candidate = previous.copyWith(
                {.provider = newSettings.provider,
                 .fullBackup = newSettings.fullBackup,
                 .scheduleEnabled = newSettings.scheduleEnabled,
                 .intervalHours = newSettings.intervalHours,
                 .retentionCount = newSettings.retentionCount,
                 .ownerId = owner.value_or(""),
                 .nextRunUtc = now() + std::chrono::hours(newSettings.intervalHours)});
            auto provider = makeProvider(candidate);
            const CloudBackupAccountState state = provider->accountState();
            {
                std::lock_guard lock(_mutex);
                _settings = candidate;
                _provider = provider;
                _accountState = state;
            }
            if (candidate.scheduleEnabled && state.status != CloudBackupConnectionStatus::connected) {
                throw CloudBackupFailure("connection_required");
            }
            authorize();
            persist(candidate, &token);
        } catch (...) {
            std::lock_guard lock(_mutex);
            _settings = previous;
            _provider = previousProvider;
            _accountState = previousState;
            throw;
        }
    });
}

void LocalCloudBackupService::saveRecoveryKey(const CloudBackupRecoveryKey& key, const std::string& confirmationText) {
    authorize();
    if (CloudBackupRecoveryKey::parse(confirmationText).exportText() != key.exportText()) {
        throw CloudBackupFailure("key_mismatch");
    }
    operation("saving_key", [&](CloudBackupCancellation&) {
        std::string scope;
        {
            std::lock_guard lock(_mutex);
            scope = _dataDirectoryPath;
        }
        CloudBackupKeyVault vault(*_options.credentials);
        if (vault.hasKey(scope)) throw CloudBackupFailure("key_already_configured");
        vault.write(scope, key);
        std::lock_guard lock(_mutex);
        _hasRecoveryKey = true;
    });
}

CloudBackupRecoveryKey LocalCloudBackupService::recoveryKeyForDisplay(const std::string& password) {
    authorize();
    try {
        // The key opens every backup: the administrator proves it is them at this screen.
        if (!_options.host->verifyCurrentPassword(password)) throw CloudBackupFailure("password_incorrect");
        std::string scope;
        {
            std::lock_guard lock(_mutex);
            scope = _dataDirectoryPath;
        }
        auto key = CloudBackupKeyVault(*_options.credentials).read(scope);
        if (!key) throw CloudBackupFailure("key_required");
        authorize();
        SupportLogger::log("CloudBackup: recovery key displayed");
        return *key;
    } catch (...) {
        const std::string code = cloudBackupFailureCode(std::current_exception());
        SupportLogger::error("CloudBackup", "read_recovery_key", "CloudBackupFailure(" + code + ")");
        throw;
    }
}

PortableRestorePreview LocalCloudBackupService::prepareRestore(const CloudBackupObject& object,
                                                               const CloudBackupRecoveryKey& key) {
    std::optional<PortableRestorePreview> preview;
    operation("downloading", [&](CloudBackupCancellation& token) {
        PortableBackupService& portable = *_options.portable;
        // The download, the decrypted archive and its extraction live side by side.
        const auto space = fs::space(portable.privateRoot());
        if (space.available / 3 < object.size) throw CloudBackupFailure("insufficient_space");
        std::shared_ptr<CloudBackupProvider> provider;
        {
            std::lock_guard lock(_mutex);
            provider = _provider;
        }
        const fs::path work = portable.createStagingDirectory();
        std::optional<fs::path> second;
        const auto stop = [this, &token] { return stopRequested(token); };
        try {
            const fs::path download = work / "download.scbk";
            provider->download(object, download, token,
                               [this](std::uint64_t done, std::uint64_t total) { setProgress("downloading", done, total); });
            setProgress("decrypting", 0, 0);
            CloudBackupCodec().decryptFile(download, work / "restore.zip", key, stop,
                                           [this](std::uint64_t done, std::uint64_t total) {
                                               setProgress("decrypting", done, total);
                                           });
            authorize();
            token.check();
            second = portable.createStagingDirectory();
            preview = portable.inspect(work / "restore.zip", *second, stop);
            // The string key of the gateway secrets travels sealed under the same cloud key.
            portable.openSeal(*preview, PortableBackupService::kCloudSeal, std::string(key.exportBytes().view()), false);
        } catch (...) {
            std::error_code ignored;
            if (second) fs::remove_all(*second, ignored);
            fs::remove_all(work, ignored);
            throw;
        }
        portable.discardStagingDirectory(work);
    });
    return *preview;
}

void LocalCloudBackupService::scheduleRestore(const PortableRestorePreview& preview) {
    operation("restoring", [&](CloudBackupCancellation&) {
        BackupService& backups = _options.host->localBackups();
        if (backups.isRunning()) throw CloudBackupFailure("local_backup_running");
        backups.suspendForRestore();
        try {
            _options.portable->scheduleRestore(preview);
        } catch (...) {
            backups.resumeAfterFailedRestore();
            throw;
        }
        {
            std::lock_guard lock(_mutex);
            _restartRequired = true;
            ++_timerGeneration;
        }
        _timer->cancel();
    });
}

void LocalCloudBackupService::discardRestore(const PortableRestorePreview& preview) {
    _options.portable->discardRestorePreview(preview);
}

void LocalCloudBackupService::restartAfterRestore() {
    if (!restartRequired()) throw CloudBackupFailure("restart_required");
    _options.host->saveConfig();
    if (!_options.restartProcess) throw CloudBackupFailure("failed");
    _options.restartProcess();
}

void LocalCloudBackupService::cancel() {
    std::shared_ptr<CloudBackupCancellation> running;
    {
        std::lock_guard lock(_mutex);
        running = _active;
    }
    if (running) running->cancel();
}

void LocalCloudBackupService::dispose() {
    std::shared_ptr<CloudBackupCancellation> running;
    {
        std::lock_guard lock(_mutex);
        _disposed = true;
        ++_timerGeneration;
        running = _active;
    }
    if (_timer) _timer->cancel();
    if (running) running->cancel();
}

// --- Schedule ----------------------------------------------------------------------------------

void LocalCloudBackupService::tick() {
    {
        std::lock_guard lock(_mutex);
        if (!canAccessLocked() || !_initialized || _active || !_settings.scheduleEnabled ||
            !_scopeOwnerId || _settings.ownerId != *_scopeOwnerId || !_hasRecoveryKey) {
            return;
        }
        if (_settings.nextRunUtc && *_settings.nextRunUtc > now()) return;
    }
    try {
        backupNow(true);
    } catch (...) {
        const std::string code = cloudBackupFailureCode(std::current_exception());
        try {
            const CloudBackupSettings current = settings();
            persist(current.copyWith({.nextRunUtc = now() + std::chrono::hours(current.intervalHours),
                                      .lastErrorCode = code}),
                    nullptr);
        } catch (...) {
            // The next turn tries again; the tick itself never fails.
        }
    }
}

}  // namespace shelvora
