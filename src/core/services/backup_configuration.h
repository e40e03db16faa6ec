#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shelvora {

// What a backup holds: the database snapshot only, or also every other file of the local data
// folder. Stored by name ("database", "full").
enum class BackupType { Database, Full };
// The schedule kind. Stored by name ("hourly", "everyHours", "daily", "weekly").
enum class BackupFrequency { Hourly, EveryHours, Daily, Weekly };

// The local backup settings. The schedule fields keep the defaults of a new installation until
// the backup page edits them.
struct BackupConfiguration {
    bool enabled = true;
    BackupType type = BackupType::Database;
    BackupFrequency frequency = BackupFrequency::Hourly;
    int intervalHours = 1;
    int timeHour = 2;
    int timeMinute = 0;
    int weekday = 7;  // 1 = Monday ... 7 = Sunday
    int retentionCount = 10;
    std::string location;
    // The next scheduled run (UTC); nothing when no run is scheduled. Informative only: every
    // start, save and finished run computes it again.
    std::optional<std::chrono::system_clock::time_point> nextRunAtUtc;

    // Equal fields, the folders compared without surrounding blanks.
    bool operator==(const BackupConfiguration& other) const;

    // A copy with another backup folder.
    BackupConfiguration withLocation(std::string folder) const {
        BackupConfiguration copy = *this;
        copy.location = std::move(folder);
        return copy;
    }
};

// The messages of refused settings, as screens show them.
namespace BackupMessages {
inline constexpr const char* kLocalModeOnly = "Database Backup is available only in Local Mode.";
inline constexpr const char* kRetention = "Keep previous backups must be between 1 and 100.";
inline constexpr const char* kInterval = "The backup interval must be between 1 and 168 hours.";
inline constexpr const char* kTime = "Choose a valid backup time.";
inline constexpr const char* kWeekday = "Choose a valid day of the week.";
inline constexpr const char* kLocationMissing = "Choose a backup location.";
inline constexpr const char* kLocationRelative = "Choose a complete folder path for backups.";
inline constexpr const char* kLocationTooLong = "Backup location cannot exceed 4,096 characters.";
inline constexpr const char* kInsideAppData = "Choose a folder outside the Shelvora application data location.";
inline constexpr const char* kSystemRoot = "Choose a dedicated backup folder, not a system root.";
inline constexpr const char* kNotWritable = "Shelvora cannot write to the selected backup folder.";
inline constexpr const char* kRestorePending = "backup_restore_pending";
inline constexpr const char* kNotPermitted = "The current staff role cannot perform this action.";
inline constexpr const char* kInProgress = "A backup is already in progress.";
inline constexpr const char* kNoFreeSpace = "Backup cannot start because the destination may not have enough free space.";
inline constexpr const char* kFileGone = "The backup file is no longer available.";
inline constexpr const char* kOnlyValid = "The only valid backup cannot be deleted.";
inline constexpr const char* kCompleted = "Backup completed and verified.";
inline constexpr const char* kCancelled = "Backup cancelled.";
inline constexpr const char* kInterrupted = "Backup was interrupted.";
inline constexpr const char* kRunFailed = "Backup failed. Please check the location and available storage.";
inline constexpr const char* kWorkFolderFull =
    "The backup failed because the disk holding Shelvora's temporary backup folder is full. Free some space, then "
    "try again.";
inline constexpr const char* kDestinationFull =
    "The backup failed because the disk holding the backup folder is full. Free some space, then try again.";
inline constexpr const char* kHistoryDiskFull =
    "The backup could not be recorded: the disk holding the library data is full. Free some space, then try again.";
}  // namespace BackupMessages

// A file-system root, the home folder itself, or a system folder ("/etc", "/usr", ...) or any
// folder below one ("/etc/cron.d/x"). Removable drives mounted under "/run/media" are not.
bool isSystemRootFolder(const std::filesystem::path& folder);

// Checks a backup folder: an absolute path, not one of `protectedPaths` (the data folders and
// the database file), inside one or holding one (whole path components), not a system root;
// creates it with its parents and proves it writable with a probe file it removes again.
// Answers the folder normalised. Throws StateError with one of the messages above.
std::filesystem::path validateBackupDestination(std::string_view folder,
                                                const std::vector<std::filesystem::path>& protectedPaths);

// The settings' ranges, then the folder; answers the settings with the normalised folder.
BackupConfiguration validateBackupConfiguration(const BackupConfiguration& configuration,
                                                const std::vector<std::filesystem::path>& protectedPaths);

}  // namespace shelvora
