#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shelvora {

// The local backup settings. The schedule fields keep the defaults of a new installation until
// the backup page edits them.
struct BackupConfiguration {
    bool enabled = true;
    int intervalHours = 1;
    int timeHour = 2;
    int timeMinute = 0;
    int weekday = 7;  // 1 = Monday ... 7 = Sunday
    int retentionCount = 10;
    std::string location;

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
inline constexpr const char* kInsideAppData = "Choose a folder outside the Shelvora application data location.";
inline constexpr const char* kSystemRoot = "Choose a dedicated backup folder, not a system root.";
inline constexpr const char* kNotWritable = "Shelvora cannot write to the selected backup folder.";
}  // namespace BackupMessages

// A file-system root or a top-level system folder ("/", "/etc", "/usr", ...); their subfolders
// are not.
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
