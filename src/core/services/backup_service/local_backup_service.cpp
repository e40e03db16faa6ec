#include "core/services/backup_service/local_backup_service.h"

#include <algorithm>

#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/services/backup_service/backup_archive.h"
#include "core/services/backup_service/backup_files.h"
#include "core/services/backup_service/backup_schedule.h"
#include "core/services/backup_service/backup_state_json.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

}  // namespace

LocalBackupService::LocalBackupService(std::shared_ptr<BackupHost> host, SqliteDatabase& database, Options options)
    : _host(std::move(host)),
      _database(database),
      _clock(options.clock ? std::move(options.clock) : std::make_shared<SystemClock>()),
      _timer(options.timer ? std::move(options.timer) : std::make_shared<ThreadOneShotTimer>(_clock)),
      _crashPoint(std::move(options.crashPoint)) {}

LocalBackupService::~LocalBackupService() {
    cancelCurrentBackup();
    _timer->cancel();
}

// --- Start-up ---------------------------------------------------------------------------------------

void LocalBackupService::initialize() {
    {
        std::lock_guard lock(_mutex);
        if (_initialized) return;
        _initialized = true;
        if (!_host->isLocalMode()) return;
    }
    loadState();
    recoverInterruptedRuns();
    std::lock_guard lock(_mutex);
    try {
        reschedule(true, true);
    } catch (const std::exception& error) {
        SupportLogger::log(std::string("DatabaseBackup: schedule not saved: ") + error.what());
    }
}

fs::path LocalBackupService::stateFile(const char* name) const { return _host->localDataDirectory() / name; }

void LocalBackupService::loadState() {
    const fs::path configurationFile = stateFile(backup_files::kConfigurationFile);
    const fs::path historyFile = stateFile(backup_files::kHistoryFile);
    BackupConfiguration configuration;
    std::error_code error;
    if (fs::exists(configurationFile, error)) {
        try {
            const auto text = readWholeFile(configurationFile);
            if (!text) throw std::runtime_error("the file cannot be read");
            configuration = backup_state_json::configurationFromJson(*text);
        } catch (const std::exception& failure) {
            SupportLogger::log(std::string("DatabaseBackup: invalid configuration ignored: ") + failure.what());
            backup_files::keepBrokenFileAside(configurationFile, _clock->now());
            configuration = BackupConfiguration{};
        }
    }
    if (trim(configuration.location).empty()) {
        const std::string saved = trim(_host->backupLocation().value_or(""));
        if (!saved.empty()) configuration.location = saved;
    }
    std::vector<BackupRecord> history;
    if (fs::exists(historyFile, error)) {
        try {
            const auto text = readWholeFile(historyFile);
            if (!text) throw std::runtime_error("the file cannot be read");
            auto parsed = backup_state_json::historyFromJson(*text);
            history = std::move(parsed.records);
            if (parsed.skippedEntries > 0) {
                SupportLogger::log("DatabaseBackup: invalid history entries skipped: " +
                                   std::to_string(parsed.skippedEntries));
                backup_files::keepBrokenFileAside(historyFile, _clock->now());
            }
        } catch (const std::exception& failure) {
            SupportLogger::log(std::string("DatabaseBackup: invalid history ignored: ") + failure.what());
            backup_files::keepBrokenFileAside(historyFile, _clock->now());
        }
    }
    {
        std::lock_guard lock(_mutex);
        _configuration = std::move(configuration);
        _history = std::move(history);
    }
    notifyListeners();
}

// A run that the process did not live to finish: its entry says so, and what it left on disk goes.
void LocalBackupService::recoverInterruptedRuns() {
    bool changed = false;
    std::string location;
    {
        std::lock_guard lock(_mutex);
        location = trim(_configuration.location);
        for (BackupRecord& record : _history) {
            if (record.status != BackupStatus::Running) continue;
            record.status = BackupStatus::Failed;
            record.message = BackupMessages::kInterrupted;
            record.path.reset();
            record.checksum.reset();
            record.sizeBytes = 0;
            record.fileCount = 0;
            changed = true;
        }
        if (changed) {
            try {
                persistHistory();
            } catch (const std::exception& error) {
                SupportLogger::log(std::string("DatabaseBackup: history not saved: ") + error.what());
            }
        }
    }
    if (changed) notifyListeners();

    std::error_code error;
    for (const auto& entry : fs::directory_iterator(_host->localDataDirectory(), error)) {
        if (backup_files::isStateTemporaryName(entry.path().filename().string()) && !entry.is_symlink(error)) {
            fs::remove(entry.path(), error);
        }
    }
    if (!location.empty()) {
        for (const BackupType type : {BackupType::Database, BackupType::Full}) {
            const fs::path folder = backup_files::typeFolder(location, type);
            if (!fs::is_directory(folder, error)) continue;
            for (const auto& entry : fs::directory_iterator(folder, error)) {
                if (backup_files::isPartialName(entry.path().filename().string()) && !entry.is_symlink(error)) {
                    fs::remove(entry.path(), error);
                }
            }
        }
    }
    try {
        const fs::path root = _host->privateBackupRoot();
        for (const auto& entry : fs::directory_iterator(root, error)) {
            if (backup_files::isWorkFolderName(entry.path().filename().string()) && entry.is_directory(error) &&
                !entry.is_symlink(error)) {
                fs::remove_all(entry.path(), error);
            }
        }
    } catch (const std::exception& failure) {
        SupportLogger::log(std::string("DatabaseBackup: work folders not checked: ") + failure.what());
    }
}

// --- Configuration -----------------------------------------------------------------------------------

BackupConfiguration LocalBackupService::configuration() const {
    std::lock_guard lock(_mutex);
    BackupConfiguration current = _configuration;
    if (current.location.empty()) current.location = _host->backupLocation().value_or("");
    return current;
}

void LocalBackupService::ensureLocalMode() const {
    if (_restorePending) throw StateError(BackupMessages::kRestorePending);
    if (!_host->isLocalMode()) throw refusalError(RefusalCode::backup_local_mode_only);
}

void LocalBackupService::requireAction(std::string_view permissionKey) const {
    if (!_host->allows(permissionKey)) throw StateError(BackupMessages::kNotPermitted);
}

BackupConfiguration LocalBackupService::validateConfiguration(const BackupConfiguration& candidate) const {
    {
        std::lock_guard lock(_mutex);
        ensureLocalMode();
    }
    return validateBackupConfiguration(candidate, _host->protectedPaths());
}

void LocalBackupService::saveConfiguration(const BackupConfiguration& candidate) {
    requireAction("backups.configure");
    BackupConfiguration validated = validateConfiguration(candidate);
    validated.nextRunAtUtc.reset();
    {
        std::lock_guard lock(_mutex);
        ensureLocalMode();
        const BackupConfiguration previous = _configuration;
        _configuration = validated;
        try {
            reschedule(true);
        } catch (...) {
            _configuration = previous;
            throw;
        }
    }
    _host->setBackupLocation(validated.location);
    notifyListeners();
}

void LocalBackupService::persistConfiguration() {
    backup_files::writeStateFile(stateFile(backup_files::kConfigurationFile),
                                 backup_state_json::configurationToJson(_configuration));
}

void LocalBackupService::persistHistory() {
    backup_files::writeStateFile(stateFile(backup_files::kHistoryFile), backup_state_json::historyToJson(_history));
}

// --- Schedule ----------------------------------------------------------------------------------------

void LocalBackupService::reschedule(bool persist, bool catchUpMissed) {
    _timer->cancel();
    if (_restorePending) return;
    if (_host->isLocalMode() && _configuration.enabled && !_configuration.location.empty()) {
        std::optional<std::chrono::system_clock::time_point> lastSuccess;
        for (const BackupRecord& record : _history) {
            if (record.status != BackupStatus::Completed) continue;
            if (!lastSuccess || record.startedAtUtc > *lastSuccess) lastSuccess = record.startedAtUtc;
        }
        const auto next =
            nextBackupRunAfterLast(_configuration, _clock->now(), _host->timezone(), lastSuccess, catchUpMissed);
        _configuration.nextRunAtUtc = next;
        if (persist) persistConfiguration();
        _timer->start(next, [this] { runScheduledBackup(); });
    } else {
        _configuration.nextRunAtUtc.reset();
        if (persist) persistConfiguration();
    }
}

void LocalBackupService::runScheduledBackup() {
    {
        std::lock_guard lock(_mutex);
        // A run in progress reschedules when it ends.
        if (_running || _restorePending || !_host->isLocalMode()) return;
    }
    try {
        backupNow("scheduled");
    } catch (const std::exception&) {
        // Recorded and logged by the run.
    }
}

void LocalBackupService::suspendForRestore() {
    std::unique_lock lock(_mutex);
    _restorePending = true;
    _timer->cancel();
    if (_running) _cancelRequested = true;
    _runEnded.wait(lock, [this] { return !_running; });
}

void LocalBackupService::resumeAfterFailedRestore() {
    {
        std::lock_guard lock(_mutex);
        _restorePending = false;
        reschedule(false);
    }
    notifyListeners();
}

void LocalBackupService::cancelCurrentBackup() {
    std::lock_guard lock(_mutex);
    if (_running) _cancelRequested = true;
}

// --- Observed state ----------------------------------------------------------------------------------

std::vector<BackupRecord> LocalBackupService::history() const {
    std::lock_guard lock(_mutex);
    return _history;
}

std::optional<BackupProgress> LocalBackupService::progress() const {
    std::lock_guard lock(_mutex);
    return _progress;
}

bool LocalBackupService::isRunning() const {
    std::lock_guard lock(_mutex);
    return _running;
}

int LocalBackupService::addChangeListener(std::function<void()> listener) {
    std::lock_guard lock(_listenerMutex);
    const int id = _nextListener++;
    _listeners[id] = std::make_shared<std::function<void()>>(std::move(listener));
    return id;
}

void LocalBackupService::removeChangeListener(int id) {
    std::lock_guard lock(_listenerMutex);
    _listeners.erase(id);
}

void LocalBackupService::notifyListeners() {
    std::vector<std::shared_ptr<std::function<void()>>> listeners;
    {
        std::lock_guard lock(_listenerMutex);
        for (const auto& [id, listener] : _listeners) listeners.push_back(listener);
    }
    for (const auto& listener : listeners) (*listener)();
}

void LocalBackupService::publishProgress(BackupProgress progress, bool force) {
    bool notify = force;
    {
        std::lock_guard lock(_mutex);
        _progress = std::move(progress);
        const auto now = std::chrono::steady_clock::now();
        if (now - _lastProgressNotice >= 100ms) notify = true;
        if (notify) _lastProgressNotice = now;
    }
    if (notify) notifyListeners();
}

void LocalBackupService::upsertRecord(const BackupRecord& record) {
    {
        std::lock_guard lock(_mutex);
        std::vector<BackupRecord> next{record};
        for (const BackupRecord& entry : _history) {
            if (entry.id != record.id) next.push_back(entry);
        }
        backup_state_json::sortNewestFirst(next);
        std::swap(_history, next);
        try {
            persistHistory();
        } catch (...) {
            std::swap(_history, next);
            throw;
        }
    }
    notifyListeners();
}

void LocalBackupService::crashPoint(std::string_view step) const {
    if (_crashPoint) _crashPoint(step);
}

// --- History actions ---------------------------------------------------------------------------------

void LocalBackupService::verifyBackup(const BackupRecord& record) {
    {
        std::lock_guard lock(_mutex);
        ensureLocalMode();
    }
    requireAction("backups.history.view");
    std::error_code error;
    if (!record.path || record.path->empty() || !fs::exists(*record.path, error)) {
        throw refusalError(RefusalCode::backup_file_gone);
    }
    try {
        backup_archive::verifyArchive(*record.path, record.checksum);
    } catch (const backup_archive::VerificationFailure& failure) {
        throw StateError(failure.what());
    }
}

void LocalBackupService::checkDatabase() {
    {
        std::lock_guard lock(_mutex);
        ensureLocalMode();
    }
    // As heavy on the disk as a backup, and asked for by whoever may start one.
    requireAction("backups.start");
    _database.checkWholeFile();
}

void LocalBackupService::deleteBackup(const BackupRecord& record) {
    requireAction("backups.delete");
    {
        std::lock_guard lock(_mutex);
        ensureLocalMode();
        if (record.status == BackupStatus::Completed) {
            const bool another = std::any_of(_history.begin(), _history.end(), [&](const BackupRecord& entry) {
                return entry.status == BackupStatus::Completed && entry.id != record.id;
            });
            if (!another) throw refusalError(RefusalCode::backup_only_valid_kept);
        }
        std::error_code error;
        if (record.path && !record.path->empty() && fs::exists(*record.path, error)) {
            if (backup_files::isManagedArchive(trim(_configuration.location), *record.path)) {
                fs::remove(*record.path);  // a failure leaves the history unchanged
            } else {
                SupportLogger::log("DatabaseBackup: entry removed; its file is not a managed archive and stays");
            }
        }
        std::erase_if(_history, [&](const BackupRecord& entry) { return entry.id == record.id; });
        persistHistory();
    }
    notifyListeners();
}

}  // namespace shelvora
