#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/config/app_settings.h"
#include "core/database/legacy_migration/legacy_bundle_transform.h"
#include "core/database/legacy_migration/legacy_database_reader.h"
#include "core/database/legacy_migration/legacy_decrypt_gateway.h"
#include "core/database/legacy_migration/legacy_migration_models.h"
#include "core/database/legacy_migration/legacy_prepared_bundle.h"

namespace shelvora {
class Clock;
class SqliteDatabase;
}

namespace shelvora::legacy_migration {

using LegacyProgressCallback = std::function<void(const LegacyMigrationProgress&)>;

struct LegacyMigrationServiceOptions {
    // The root of the analyses' working folders (none: the per-user migration folder).
    std::function<std::filesystem::path()> workingRoot;
    WindowsLegacyDecryptGateway gateway;
    const Clock* clock = nullptr;  // none: the system clock
    // The local store that previews read and migrations publish into (none: analysis only).
    SqliteDatabase* database = nullptr;
    // Migration works on the local store only.
    AppMode mode = AppMode::Local;
    // Called before the target is read in a preview or migration (the page gives none).
    std::function<void(const std::string& tenantId)> beforeTargetRead;
    // The conversion of a session into a bundle.
    LegacyBundleTransform transform;
    // Where runs keep their exported images and their report files (none: the data folder's).
    std::function<std::filesystem::path()> mediaRoot;
    std::function<std::filesystem::path()> reportRoot;
};

// The arguments every preview and migration shares.
struct LegacyMigrationRequest {
    std::string actorId;
    // The configured backup folder; blank: "Backup" beside the database file.
    std::string backupDirectory;
    std::string libraryId;
    std::string tenantId;
    LegacyMigrationMediaArchives mediaArchives;
    LegacyProgressCallback onProgress;
    LegacyMigrationSelection selection;
    LegacyMigrationSession session;
};

// A replacement that failed: whether its clearing had committed (the library then stays empty)
// and the recovery backup that holds the library as it was.
class LegacyReplacementError : public std::runtime_error {
public:
    LegacyReplacementError(const std::string& message, bool clearingCommitted, std::string backupPath)
        : std::runtime_error(message), _clearingCommitted(clearingCommitted), _backupPath(std::move(backupPath)) {}
    bool clearingCommitted() const { return _clearingCommitted; }
    const std::string& backupPath() const { return _backupPath; }

private:
    bool _clearingCommitted;
    std::string _backupPath;
};

// The migration from the previous library program's database. Analysis has the copy tool write a
// working copy into a private folder of its own and reads only that copy; the chosen file itself
// is never opened here.
class LegacyMigrationService {
public:
    static constexpr const char* kLogSource = "LegacyMigrationService";
    static constexpr const char* kWorkingCopyName = "legacy-working.sqlite";

    explicit LegacyMigrationService(LegacyMigrationServiceOptions options = {});

    // Throws std::runtime_error with an English sentence. A failed analysis leaves no folder behind.
    LegacyMigrationSession analyze(const std::string& sourcePath, const LegacyProgressCallback& onProgress = {}) const;

    // Deletes the session's working folder; a folder outside the working root is left alone.
    void discard(const LegacyMigrationSession& session) const;

    // A dry run: the bundle the migration would publish, counted. Writes nothing to the store.
    LegacyMigrationPreview preview(const LegacyMigrationRequest& request) const;
    // Into a fresh library, after a verified recovery backup. The session's working folder is
    // removed afterwards, whatever the outcome.
    LegacyMigrationResult migrate(const LegacyMigrationRequest& request) const;
    LegacyMigrationResult mergeExistingDataAndMigrate(const LegacyMigrationRequest& request) const;
    // Clears the library after a "before-cleaning" backup, then migrates into it. Fails with
    // LegacyReplacementError once the backup exists.
    LegacyMigrationResult replaceExistingDataAndMigrate(const LegacyMigrationRequest& request) const;
    LegacyMigrationResult reconcileCompletedMigration(const LegacyMigrationRequest& request) const;
    // Writes the report as indented JSON to the chosen file (owner-only).
    void exportReport(const Json& report, const std::string& path) const;

    // The recovery backup's file name for the time, run and label.
    static std::string backupFileName(const std::string& label, const std::string& utcIsoTime, const std::string& runId);

    // Working folders of analyses older than a day (abandoned by a crash or a closed page).
    void removeStaleWorkingDirectories(const std::filesystem::path& root) const;
    // Every working folder: at start-up no run is in progress, so each one was left by a crash or
    // a closed program, with the decrypted copy of the legacy file and its spool in clear.
    void removeLeftWorkingDirectories() const;

    const LegacyDatabaseReader& reader() const { return _reader; }

private:
    void removeWorkingDirectories(const std::filesystem::path& root,
                                  std::optional<std::chrono::system_clock::time_point> modifiedBefore) const;
    std::filesystem::path workingRoot() const;
    const Clock& clock() const;
    SqliteDatabase& database() const;
    // Local mode and an actor with full access, else a refusal.
    void requireAllowed() const;
    void requireUnchangedSource(const LegacyMigrationSession& session) const;
    std::map<LegacyMigrationArea, std::filesystem::path> stageMediaArchives(const LegacyMigrationRequest& request) const;
    std::filesystem::path createVerifiedBackup(const std::string& backupDirectory, const std::string& runId,
                                               const std::string& label) const;
    LegacyCanonicalBundle transform(const LegacyMigrationRequest& request, const std::filesystem::path& mediaDirectory,
                                    const std::map<LegacyMigrationArea, std::filesystem::path>& staged,
                                    const Json& targetState, const std::filesystem::path& spoolDirectory = {},
                                    LegacyTargetProbes* probes = nullptr) const;
    // What a conversion for the request reads, at the moment given.
    LegacyConversionInputs conversionInputs(const LegacyMigrationRequest& request, const Json& targetState,
                                            std::chrono::system_clock::time_point at) const;
    // Keeps a preview's spooled bundle for the migration; false (the bundle left as it was) for
    // one that must be converted again.
    bool keepForMigration(const LegacyMigrationRequest& request, const Json& targetState, LegacyCanonicalBundle& bundle,
                          LegacyTargetProbes& probes) const;
    // The preview's bundle when the conversion would read the same now and the organization
    // answers its questions alike; none otherwise (the kept one is let go either way).
    std::optional<LegacyCanonicalBundle> preparedBundle(const LegacyMigrationRequest& request,
                                                        const Json& targetState) const;
    LegacyMigrationResult runMigration(const LegacyMigrationRequest& request, bool merge, bool reconcile,
                                       const std::optional<std::filesystem::path>& verifiedBackupPath) const;
    // The merge and the reconciliation: the migration between the event's start and its outcome.
    LegacyMigrationResult runLoggedWorkflow(const LegacyMigrationRequest& request, bool merge, bool reconcile,
                                            const char* event) const;
    std::filesystem::path runMediaDirectory(const LegacyMigrationSession& session) const;
    void safeDeleteWorkingDirectory(const LegacyMigrationSession& session) const;

    LegacyMigrationServiceOptions _options;
    LegacyDatabaseReader _reader;
};

}  // namespace shelvora::legacy_migration
