#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shelvora {

// What the local backup engine reads of the application and its folders; AppConfig answers it
// in the application, tests answer it directly.
class BackupHost {
public:
    virtual ~BackupHost() = default;
    virtual bool isLocalMode() const = 0;
    // The organization's IANA zone id.
    virtual std::string timezone() const = 0;
    virtual std::optional<std::string> backupLocation() const = 0;
    virtual void setBackupLocation(const std::string& folder) = 0;
    virtual std::optional<std::string> tenantId() const = 0;
    virtual std::vector<std::string> sessionLibraryIds() const = 0;
    // Whether the person at the screen may take the action of this "backups.*" key.
    virtual bool allows(std::string_view permissionKey) const = 0;
    // The local data folder (state files, assets of full backups).
    virtual std::filesystem::path localDataDirectory() const = 0;
    // Folders and files a backup folder must keep clear of: the data folders and the database.
    virtual std::vector<std::filesystem::path> protectedPaths() const = 0;
    // Owner-only folder for work folders, away from the shared temporary folder.
    virtual std::filesystem::path privateBackupRoot() const = 0;
};

}  // namespace shelvora
