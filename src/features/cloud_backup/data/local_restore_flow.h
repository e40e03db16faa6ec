#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/cloud_backup/data/portable_backup_service.h"

namespace shelvora {

class BackupService;

// What the review before a restore shows of a checked backup, read from its manifest.
struct RestorePreviewSummary {
    std::string organizationName;
    std::vector<std::string> libraryIds;
    std::vector<std::string> libraryNames;
    std::string createdAt;  // ISO-8601 as written; empty when missing
    bool fullBackup = false;

    static RestorePreviewSummary of(const PortableRestorePreview& preview);
};

// The restore of a backup file chosen on this computer, as the Database page runs it: check the
// file (a local backup archive or a portable "library-backup.zip"), then stage it for the next
// start. Calls are synchronous and belong on a worker. Refusals are PortableBackupException with
// a "portable_..." code; a mistyped recovery key is CloudBackupKeyFormatError.
class LocalRestoreBackend {
public:
    virtual ~LocalRestoreBackend() = default;
    // Extracts and checks the archive into a fresh staging folder. `recoveryKey` is what the
    // user typed (empty: this installation's key only).
    virtual PortableRestorePreview check(const std::filesystem::path& archive, const std::string& recoveryKey,
                                         const std::function<bool()>& isCancelled) = 0;
    // Stops the backup schedule and stages the restore; on failure the schedule resumes.
    virtual void schedule(const PortableRestorePreview& preview) = 0;
    // Deletes a preview that will not be restored; never fails.
    virtual void discard(const PortableRestorePreview& preview) noexcept = 0;
};

class LocalRestoreFlow final : public LocalRestoreBackend {
public:
    LocalRestoreFlow(std::shared_ptr<PortableBackupService> restore, BackupService& backups);

    PortableRestorePreview check(const std::filesystem::path& archive, const std::string& recoveryKey,
                                 const std::function<bool()>& isCancelled) override;
    void schedule(const PortableRestorePreview& preview) override;
    void discard(const PortableRestorePreview& preview) noexcept override;

    // Whether the zip file is a portable archive (its first member set holds "manifest.json")
    // rather than a local backup archive.
    static bool isPortableArchive(const std::filesystem::path& archive);

private:
    std::shared_ptr<PortableBackupService> _restore;
    BackupService& _backups;
};

}  // namespace shelvora
