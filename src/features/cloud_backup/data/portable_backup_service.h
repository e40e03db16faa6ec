#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/services/backup_configuration.h"
#include "core/services/pending_restore_service.h"

namespace shelvora {

class SqliteDatabase;
namespace sqlite {
class Connection;
}

// An archive read back into a staging folder: the folder and the checked manifest (with "tenant"
// and "libraries" as the extracted database has them).
struct PortableRestorePreview {
    enum class Source { PortableArchive, LocalBackup };
    std::filesystem::path stagingDirectory;
    std::string manifestJson;  // compact, in the portable manifest's form
    Source source = Source::PortableArchive;
    // A local backup of another installation: the recovery key that opened it (held in memory
    // only). Empty: the backup opens with this installation's key, or is a plaintext portable copy.
    std::optional<std::string> recoveryKey;
    // A portable archive: the recovery key that opens the string key it carries sealed, and which
    // one it is (PortableBackupService::kInstallationSeal or kCloudSeal); held in memory only.
    struct Seal {
        std::string purpose;
        std::string material;
    };
    std::optional<Seal> seal;
};

// A written "library-backup.zip" in its staging folder and the manifest it carries (compact).
struct PortableBackupArtifact {
    std::filesystem::path archive;
    std::string manifestJson;
};

// Writing and reading portable backup archives, staging a restore beside the live data and installing it at
// the next start. The live "local" folder is only ever replaced by two durable renames while a
// journal says how to undo them, so after a crash at any moment it holds the old or the new data,
// whole. Refusals are PortableBackupException with a "portable_..." code.
class PortableBackupService final : public PendingRestoreService {
public:
    struct Options {
        std::function<std::filesystem::path()> dataDirectory;  // holds "local"
        std::function<std::filesystem::path()> privateRoot;    // the private backup root, created
        // Called with the name of each step of staging and installation once it is durable; tests
        // stop the process there.
        std::function<void(std::string_view)> crashPoint;
    };

    PortableBackupService(SqliteDatabase& database, Options options);

    std::filesystem::path privateRoot() const;
    std::filesystem::path createStagingDirectory() const;
    void discardStagingDirectory(const std::filesystem::path& directory) const;
    void discardRestorePreview(const PortableRestorePreview& preview) const;

    // Writes "library-backup.zip" of the local data (the database alone, or with the managed files)
    // into the empty staging folder and reads it back once. One create at a time per instance
    // ("portable_busy"); onProgress counts files added.
    // The archive's database carries the string key of the gateway secrets sealed under this
    // installation's recovery key and, when given, under `cloudKey` (the cloud backup key's bytes).
    PortableBackupArtifact create(const std::filesystem::path& stagingDirectory, BackupType type,
                                  const std::function<bool()>& isCancelled = {},
                                  const std::function<void(std::size_t, std::size_t)>& onProgress = {},
                                  const std::optional<std::string>& cloudKey = std::nullopt);

    // Checks the archive completely and extracts it into the empty staging folder.
    PortableRestorePreview inspect(const std::filesystem::path& archive, const std::filesystem::path& stagingDirectory,
                                   const std::function<bool()>& isCancelled = {});

    static constexpr const char* kInstallationSeal = "installation";
    static constexpr const char* kCloudSeal = "cloud";

    // Opens the seal of an inspected portable archive with a recovery key and keeps it in the
    // preview, so the restore adopts the carried string key. When `required` (an archive chosen
    // on the Database page), an archive without that seal is "portable_archive_not_ours" and a
    // key that does not open it "portable_recovery_key_invalid"; otherwise an archive without a
    // usable seal restores without its gateway secrets.
    void openSeal(PortableRestorePreview& preview, const std::string& purpose, const std::string& recoveryKey,
                  bool required) const;

    // Checks and extracts a local backup archive. Its database must open with this installation's
    // key, else with the recovery key given: "portable_recovery_key_required" when none is given,
    // "portable_recovery_key_invalid" when it does not fit.
    PortableRestorePreview inspectLocalBackup(const std::filesystem::path& archive,
                                              const std::filesystem::path& stagingDirectory,
                                              const std::optional<std::string>& recoveryKey,
                                              const std::function<bool()>& isCancelled = {});

    // Prepares the encrypted replacement of "local" and records it in the journal ("ready").
    void scheduleRestore(const PortableRestorePreview& preview);

    std::optional<PortableRestoreStartupResult> applyPendingRestore() override;
    // Deletes the "work-" folders of the private root, the ".local-restore-" folders that no
    // pending journal names and recovery copies whose deletion was cut short.
    void cleanupAbandonedStaging() override;
    void acknowledgeRestoredSession() override;
    // The journal goes to "restore-journal.abandoned-<time>.json" and the staged folder to
    // ".local-abandoned-<id>"; an interrupted installation is rolled back first.
    void abandonPendingRestore() override;
    std::optional<std::string> interruptedRestoreFolder() const override { return _interruptedFolder; }

    // Requires the folder to lie strictly inside the private root (links resolved) and answers it.
    std::filesystem::path validateStaging(const std::filesystem::path& directory) const;
    std::filesystem::path journalFile() const;

private:
    void reached(std::string_view step) const;
    void installReady(const nlohmann::ordered_json& journal, const std::string& id);
    void sealStringKey(sqlite::Connection& snapshot, const std::optional<std::string>& cloudKey) const;

    SqliteDatabase& _database;
    Options _options;
    std::atomic<bool> _creating{false};
    std::optional<std::string> _interruptedFolder;
};

}  // namespace shelvora
