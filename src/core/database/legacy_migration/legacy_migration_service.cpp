#include "core/database/legacy_migration/legacy_migration_service.h"

#include <chrono>
#include <stdexcept>
#include <system_error>

#include "core/config/paths.h"
#include "core/database/legacy_migration/legacy_source_readers.h"
#include "core/services/security_service.h"
#include "core/utils/clock.h"
#include "core/utils/freed_memory.h"
#include "core/utils/guarded_files.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace fs = std::filesystem;

namespace shelvora::legacy_migration {

namespace {

constexpr auto kStaleAfter = std::chrono::hours(24);

void report(const LegacyProgressCallback& onProgress, std::string stage, std::int64_t done, std::int64_t total,
            std::string label) {
    if (onProgress) onProgress({std::move(stage), done, total, std::move(label)});
}

}  // namespace

LegacyMigrationService::LegacyMigrationService(LegacyMigrationServiceOptions options)
    : _options(std::move(options)) {}

void LegacyMigrationService::removeStaleWorkingDirectories(const fs::path& root) const {
    const Clock& clock = _options.clock != nullptr ? *_options.clock : systemClockInstance();
    removeWorkingDirectories(root, clock.now() - kStaleAfter);
}

void LegacyMigrationService::removeLeftWorkingDirectories() const {
    std::error_code error;
    const fs::path root = _options.workingRoot ? _options.workingRoot() : PathHelper::getLegacyMigrationWorkingDirectory();
    if (!fs::is_directory(fs::symlink_status(root, error))) return;
    removeWorkingDirectories(root, std::nullopt);
}

void LegacyMigrationService::removeWorkingDirectories(const fs::path& root,
                                                      std::optional<std::chrono::system_clock::time_point> modifiedBefore) const {
    std::error_code error;
    fs::directory_iterator entries(root, fs::directory_options::none, error);
    if (error) {
        SupportLogger::error(kLogSource, "staleWorkingCleanupFailed", error.message());
        return;
    }
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) {
            SupportLogger::error(kLogSource, "staleWorkingCleanupFailed", error.message());
            return;
        }
        std::error_code entryError;
        // Links are never followed: only real folders of this root are removed.
        if (!fs::is_directory(entries->symlink_status(entryError))) continue;
        if (modifiedBefore) {
            const auto modified = fs::last_write_time(entries->path(), entryError);
            if (entryError) continue;
            if (std::chrono::file_clock::to_sys(modified) >= *modifiedBefore) continue;
        }
        fs::remove_all(entries->path(), entryError);
        if (entryError) SupportLogger::error(kLogSource, "temporaryCleanupFailed", entryError.message());
    }
}

fs::path LegacyMigrationService::workingRoot() const {
    return _options.workingRoot ? PathHelper::ensureDirectory(_options.workingRoot())
                                : PathHelper::getLegacyMigrationWorkingDirectory();
}

void LegacyMigrationService::discard(const LegacyMigrationSession& session) const {
    // The preview's kept rows live in the folder: they go first, so no migration can take them.
    legacy_prepared_bundles::drop(session.runId);
    if (session.workingDirectory.empty()) return;
    // Only an analysis folder of this root: a session is a value anyone could have built.
    const auto folder = guarded_files::canonicalInside(workingRoot(), session.workingDirectory);
    if (!folder || folder->parent_path() != fs::weakly_canonical(workingRoot())) return;
    std::error_code error;
    fs::remove_all(*folder, error);
    if (error) throw std::runtime_error("The migration working files could not be removed.");
    SupportLogger::action(kLogSource, "discard");
}

LegacyMigrationSession LegacyMigrationService::analyze(const std::string& sourcePath,
                                                       const LegacyProgressCallback& onProgress) const {
    std::error_code error;
    const fs::path source = fs::absolute(fs::path(sourcePath), error).lexically_normal();
    if (error || sourcePath.empty() || !fs::is_regular_file(source, error) || fs::file_size(source, error) == 0 ||
        error) {
        throw std::runtime_error("Select a valid legacy database file.");
    }
    const std::string extension = toLowerAscii(source.extension().string());
    if (extension != ".sl3" && extension != ".sqlite" && extension != ".db") {
        throw std::runtime_error("Select a supported legacy database file.");
    }

    const std::string runId = SecurityService::generateUuidV7();
    const fs::path root = workingRoot();
    removeStaleWorkingDirectories(root);
    const fs::path workingDirectory = PathHelper::ensureDirectory(root / runId);
    const fs::path target = workingDirectory / kWorkingCopyName;

    SupportLogger::action(kLogSource, "analyzeStart");
    report(onProgress, "prepare", 0, 1, "Preparing a safe migration copy");
    try {
        const auto copy = _options.gateway.createVerifiedWorkingCopy(
            [&](const Json& line) {
                if (!onProgress || line.value("type", Json()) != Json("progress")) return;
                const std::string stage = legacyText(line.value("stage", Json()), "prepare");
                const std::int64_t percent = parseLegacyInteger(legacyText(line.value("percent", Json()))).value_or(0);
                onProgress({"helper_" + stage, percent, 100, legacyText(line.value("message", Json()))});
            },
            source.string(), target.string());
        // The copy must be the file asked for, inside this analysis's own folder: a path from the
        // tool is not opened anywhere else.
        const auto copyPath = guarded_files::canonicalInside(workingDirectory, copy.outputPath);
        if (!copyPath || !fs::is_regular_file(*copyPath, error)) {
            throw std::runtime_error("The migration component returned an invalid result.");
        }
        LegacyDatabaseReader::Source analysed;
        analysed.runId = runId;
        analysed.sourceFileName = source.filename().string();
        analysed.sourceFingerprint = toLowerAscii(copy.sourceSha256);
        analysed.sourcePath = source.string();
        analysed.sourceSize = copy.sourceSize;
        analysed.sourceWasEncrypted = copy.sourceWasEncrypted;
        analysed.workingCopyPath = copyPath->string();
        analysed.workingDirectory = workingDirectory.string();
        auto session = _reader.analyze(analysed);
        report(onProgress, "analyze", 1, 1, "Legacy database analysis completed");
        SupportLogger::action(kLogSource, session.canMigrate() ? "analyzeSuccess" : "analyzeNeedsAttention");
        returnFreedMemory();
        return session;
    } catch (const std::exception& failure) {
        fs::remove_all(workingDirectory, error);
        SupportLogger::error(kLogSource, "analyzeFailed", failure.what());
        throw;
    }
}

}  // namespace shelvora::legacy_migration
