#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "core/config/app_config_dependencies.h"
#include "core/services/backup_service/backup_host.h"
#include "core/utils/one_shot_timer.h"

namespace shelvora {

class SqliteDatabase;

// The local backup engine: one configuration and one history in state files beside the local
// database, a one-shot timer for the next scheduled run, and verified zip archives of the
// database (and for full backups of the other files of the local data folder).
//
// Calls are synchronous and run on the caller's thread (a worker, or the timer's thread for a
// scheduled run). One mutex guards the state, the start of a run and every state-file write;
// listeners hear of changes after it is released (progress at most ten times a second).
class LocalBackupService final : public BackupService {
public:
    struct Options {
        std::shared_ptr<const Clock> clock;       // unset: the system clock
        std::shared_ptr<OneShotTimer> timer;      // unset: a timer thread on the clock
        // Called with the name of each step of a run as it is reached (tests stop a child process
        // there). Unset in the application.
        std::function<void(std::string_view step)> crashPoint;
    };

    LocalBackupService(std::shared_ptr<BackupHost> host, SqliteDatabase& database, Options options);
    ~LocalBackupService() override;

    void initialize() override;
    BackupConfiguration configuration() const override;
    void saveConfiguration(const BackupConfiguration& configuration) override;
    // The settings to store (folder normalised), or the first refusal.
    BackupConfiguration validateConfiguration(const BackupConfiguration& configuration) const;

    std::vector<BackupRecord> history() const override;
    std::optional<BackupProgress> progress() const override;
    bool isRunning() const override;
    BackupRecord backupNow(const std::string& trigger) override;
    void verifyBackup(const BackupRecord& record) override;
    void checkDatabase() override;
    void deleteBackup(const BackupRecord& record) override;
    void cancelCurrentBackup() override;
    void suspendForRestore() override;
    void resumeAfterFailedRestore() override;
    int addChangeListener(std::function<void()> listener) override;
    void removeChangeListener(int id) override;

private:
    class Run;
    friend class Run;

    void ensureLocalMode() const;  // caller holds _mutex
    void requireAction(std::string_view permissionKey) const;
    std::filesystem::path stateFile(const char* name) const;
    void loadState();
    void recoverInterruptedRuns();
    // From the last successful backup; `catchUpMissed` (the start) makes up a run missed while the
    // program was closed. Caller holds _mutex.
    void reschedule(bool persist, bool catchUpMissed = false);
    void runScheduledBackup();
    void persistConfiguration();  // caller holds _mutex
    void persistHistory();        // caller holds _mutex
    void upsertRecord(const BackupRecord& record);
    void publishProgress(BackupProgress progress, bool force);
    void notifyListeners();
    void crashPoint(std::string_view step) const;

    std::shared_ptr<BackupHost> _host;
    SqliteDatabase& _database;
    std::shared_ptr<const Clock> _clock;
    std::shared_ptr<OneShotTimer> _timer;
    std::function<void(std::string_view)> _crashPoint;

    mutable std::mutex _mutex;
    std::condition_variable _runEnded;
    BackupConfiguration _configuration;
    std::vector<BackupRecord> _history;
    std::optional<BackupProgress> _progress;
    std::chrono::steady_clock::time_point _lastProgressNotice{};
    bool _running = false;
    bool _cancelRequested = false;
    bool _initialized = false;
    bool _restorePending = false;

    std::mutex _listenerMutex;
    std::map<int, std::shared_ptr<std::function<void()>>> _listeners;
    int _nextListener = 1;
};

}  // namespace shelvora
