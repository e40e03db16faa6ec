#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/services/backup_configuration.h"

namespace shelvora {

// The state of one backup run in the history. No run produces Scheduled; it is read all the same.
enum class BackupStatus { Scheduled, Running, Completed, Failed, Cancelled, VerificationFailed };

// One entry of the backup history.
struct BackupRecord {
    std::string id;  // microseconds since the epoch of the run's start (UTC), as decimal text
    BackupType type = BackupType::Database;
    BackupStatus status = BackupStatus::Failed;
    std::chrono::system_clock::time_point startedAtUtc{};
    std::optional<std::chrono::system_clock::time_point> completedAtUtc;
    std::optional<std::string> path;
    std::int64_t sizeBytes = 0;
    std::optional<std::string> checksum;  // SHA-256 of the archive, lower-case hex
    std::optional<std::string> message;
    std::string trigger = "manual";  // "manual", "scheduled" or "data-migration"
    std::int64_t fileCount = 0;

    // Completion minus start; nothing while the run has no completion time.
    std::optional<std::chrono::system_clock::duration> duration() const {
        if (!completedAtUtc) return std::nullopt;
        return *completedAtUtc - startedAtUtc;
    }
    bool operator==(const BackupRecord&) const = default;
};

// Where the running backup stands.
struct BackupProgress {
    std::string step;
    std::int64_t processedBytes = 0;
    std::int64_t totalBytes = 0;
    std::int64_t processedFiles = 0;
    std::int64_t totalFiles = 0;
    std::int64_t completedSteps = 0;
    std::int64_t totalSteps = 0;

    // Steps done over steps, else bytes, else files, clamped to 0..1; nothing when none is known.
    std::optional<double> fraction() const;
    bool operator==(const BackupProgress&) const = default;
};

std::string_view backupTypeName(BackupType type);            // "database", "full"
std::string_view backupFrequencyName(BackupFrequency value);  // "hourly", "everyHours", ...
std::string_view backupStatusName(BackupStatus status);       // "completed", "verificationFailed", ...
std::optional<BackupType> parseBackupType(std::string_view name);  // exact names only
std::optional<BackupFrequency> parseBackupFrequency(std::string_view name);
std::optional<BackupStatus> parseBackupStatus(std::string_view name);

}  // namespace shelvora
