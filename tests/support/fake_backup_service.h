#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/config/app_config_dependencies.h"
#include "core/errors/errors.h"

namespace shelvora::testing {

// A backup engine held in memory: screens read what the test sets, and calls are recorded.
class FakeBackupService final : public BackupService {
public:
    void initialize() override {}
    BackupConfiguration configuration() const override {
        std::lock_guard lock(_mutex);
        return config;
    }
    void saveConfiguration(const BackupConfiguration& configuration) override {
        {
            std::lock_guard lock(_mutex);
            calls.push_back("save");
            if (refuseSave) throw StateError(*refuseSave);
            config = configuration;
        }
        changed();
    }
    std::vector<BackupRecord> history() const override {
        std::lock_guard lock(_mutex);
        return records;
    }
    std::optional<BackupProgress> progress() const override {
        std::lock_guard lock(_mutex);
        return running;
    }
    bool isRunning() const override {
        std::lock_guard lock(_mutex);
        return running.has_value();
    }
    BackupRecord backupNow(const std::string& trigger) override {
        std::lock_guard lock(_mutex);
        calls.push_back("backupNow:" + trigger);
        if (refuseBackup) throw StateError(*refuseBackup);
        return answer;
    }
    void verifyBackup(const BackupRecord& record) override {
        std::lock_guard lock(_mutex);
        calls.push_back("verify:" + record.id);
    }
    void checkDatabase() override {
        std::lock_guard lock(_mutex);
        calls.push_back("checkDatabase");
        if (checkFailure) std::rethrow_exception(checkFailure);
    }
    void deleteBackup(const BackupRecord& record) override {
        std::lock_guard lock(_mutex);
        calls.push_back("delete:" + record.id);
    }
    void cancelCurrentBackup() override {
        std::lock_guard lock(_mutex);
        calls.push_back("cancel");
    }
    void suspendForRestore() override {
        std::lock_guard lock(_mutex);
        calls.push_back("suspend");
    }
    void resumeAfterFailedRestore() override {
        std::lock_guard lock(_mutex);
        calls.push_back("resume");
    }
    int addChangeListener(std::function<void()> listener) override {
        std::lock_guard lock(_mutex);
        listeners[++_next] = std::move(listener);
        return _next;
    }
    void removeChangeListener(int id) override {
        std::lock_guard lock(_mutex);
        listeners.erase(id);
    }
    // Tells the listeners, as the engine does after a change.
    void changed() {
        std::vector<std::function<void()>> copies;
        {
            std::lock_guard lock(_mutex);
            for (auto& [id, listener] : listeners) copies.push_back(listener);
        }
        for (auto& listener : copies) listener();
    }
    std::vector<std::string> takeCalls() {
        std::lock_guard lock(_mutex);
        return std::exchange(calls, {});
    }

    BackupConfiguration config;
    std::vector<BackupRecord> records;
    std::optional<BackupProgress> running;
    BackupRecord answer{.status = BackupStatus::Completed, .message = "Backup completed and verified."};
    std::optional<std::string> refuseSave;
    std::optional<std::string> refuseBackup;
    std::exception_ptr checkFailure;
    std::vector<std::string> calls;

private:
    mutable std::mutex _mutex;
    std::map<int, std::function<void()>> listeners;
    int _next = 0;
};

// Sample runs for screens: newest first.
inline std::vector<BackupRecord> sampleBackupHistory(std::chrono::system_clock::time_point newest) {
    using namespace std::chrono_literals;
    std::vector<BackupRecord> records;
    const BackupStatus statuses[] = {BackupStatus::Completed, BackupStatus::Completed, BackupStatus::Failed,
                                     BackupStatus::Cancelled, BackupStatus::Completed, BackupStatus::VerificationFailed};
    for (int i = 0; i < 6; ++i) {
        BackupRecord record;
        record.id = std::to_string(i + 1);
        record.type = i % 3 == 1 ? BackupType::Full : BackupType::Database;
        record.status = statuses[i];
        record.startedAtUtc = newest - std::chrono::hours(24 * i);
        record.completedAtUtc = record.startedAtUtc + std::chrono::seconds(12 + 37 * i);
        if (record.status == BackupStatus::Completed) {
            record.path = "/home/librarian/Backups/Database/LibraryBackup_DB_2026-12-1" + std::to_string(i) + "_020000.zip";
            record.sizeBytes = 48'234'496LL + i * 1'048'576LL;
            record.checksum = std::string(64, 'a');
        }
        records.push_back(record);
    }
    return records;
}

}  // namespace shelvora::testing
