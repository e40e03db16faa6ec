// The preview and the four migration workflows of LegacyMigrationService (analysis and discard
// are in legacy_migration_service.cpp).
#include <optional>
#include <stdexcept>
#include <system_error>

#include "core/config/paths.h"
#include "core/database/legacy_migration/legacy_media_archive.h"
#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/database/legacy_migration/legacy_source_readers.h"
#include "core/database/sqlite/modules/collection_items/bulk_refresh.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_publication_source.h"
#include "core/database/sqlite/modules/legacy_migration_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/atomic_file.h"
#include "core/utils/clock.h"
#include "core/utils/freed_memory.h"
#include "core/utils/iso_time.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace fs = std::filesystem;

namespace shelvora::legacy_migration {

namespace {

constexpr const char* kLog = LegacyMigrationService::kLogSource;
constexpr const char* kNotReady = "The selected migration is not ready.";
constexpr const char* kAlreadyMigrated = "This legacy database has already been migrated.";

void progress(const LegacyProgressCallback& onProgress, std::string stage, std::int64_t done, std::int64_t total,
              std::string label) {
    if (!onProgress) return;
    try {
        onProgress({std::move(stage), done, total, std::move(label)});
    } catch (...) {
        // A screen that cannot show progress does not stop the migration.
    }
}

std::string fileSha256(const fs::path& file) {
    auto digest = fileSha256Hex(file);
    if (!digest) throw std::runtime_error("The selected source changed after analysis. Analyze it again.");
    return std::move(*digest);
}

// A run id names folders and files: only the characters a generated id has.
bool safeRunId(const std::string& runId) {
    if (runId.empty() || runId.size() > 64) return false;
    for (const char c : runId) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    }
    return true;
}

std::map<std::string, std::int64_t> intMap(const Json& value) {
    Json map = value;
    if (value.is_string()) map = Json::parse(value.get<std::string>(), nullptr, false);
    std::map<std::string, std::int64_t> out;
    if (!map.is_object()) return out;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const std::string text = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
        out[it.key()] = parseLegacyInteger(text).value_or(0);
    }
    return out;
}

struct LegacySeverityCounts {
    std::int64_t warnings = 0;
    std::int64_t blocking = 0;
};

// One read of the bundle's messages, which a large library spools: each spooled row's fields are
// read as the publication reads them, without building the parsed row.
LegacySeverityCounts countSeverities(const LegacyCanonicalBundle& bundle) {
    LegacySeverityCounts counts;
    legacy_store::CanonicalBundleSource(bundle).forEachFields(
        legacy_store::BundleList::messages, {}, [&](legacy_store::RowFields& message) {
            const std::string severity = message.text("severity");
            if (severity == "warning") ++counts.warnings;
            if (severity == "error" || severity == "fatal") ++counts.blocking;
        });
    return counts;
}

std::int64_t countSkippedMappings(const LegacyCanonicalBundle& bundle) {
    std::int64_t skipped = 0;
    legacy_store::CanonicalBundleSource(bundle).forEachFields(
        legacy_store::BundleList::mappings, {},
        [&](legacy_store::RowFields& mapping) { skipped += mapping.text("outcome") == "skipped" ? 1 : 0; });
    return skipped;
}

void writeReportFile(const fs::path& file, const Json& report) {
    writeFileAtomically(file, report.dump(2) + "\n", FilePermissions::OwnerOnly);
}

// Runs one completion step; a failure becomes the warning and is logged under the event.
template <typename Step>
bool completionStep(Json& warnings, const char* warning, const char* event, Step step) {
    try {
        step();
        return true;
    } catch (const std::exception& failure) {
        warnings.push_back(warning);
        SupportLogger::error(kLog, event, failure.what());
        return false;
    }
}

}  // namespace

const Clock& LegacyMigrationService::clock() const {
    return _options.clock != nullptr ? *_options.clock : systemClockInstance();
}

SqliteDatabase& LegacyMigrationService::database() const {
    if (_options.database == nullptr) throw refusalError(RefusalCode::legacy_local_database_unavailable);
    return *_options.database;
}

void LegacyMigrationService::requireAllowed() const {
    // The actor is the store's signed-in session, never an id the caller passes.
    if (_options.mode != AppMode::Local) throw refusalError(RefusalCode::legacy_migration_local_only);
    if (!database().currentActorHasFullAccess()) {
        throw refusalError(RefusalCode::legacy_migration_forbidden);
    }
}

void LegacyMigrationService::requireUnchangedSource(const LegacyMigrationSession& session) const {
    if (fileSha256(session.sourcePath) != toLowerAscii(session.sourceFingerprint)) {
        throw std::runtime_error("The selected source changed after analysis. Analyze it again.");
    }
}

fs::path LegacyMigrationService::runMediaDirectory(const LegacyMigrationSession& session) const {
    if (!safeRunId(session.runId)) throw std::runtime_error(kNotReady);
    const fs::path root = _options.mediaRoot ? PathHelper::ensureDirectory(_options.mediaRoot())
                                             : PathHelper::getLegacyMigrationMediaDirectory();
    return root / session.runId;
}

void LegacyMigrationService::safeDeleteWorkingDirectory(const LegacyMigrationSession& session) const {
    try {
        discard(session);
    } catch (const std::exception& failure) {
        SupportLogger::error(kLogSource, "temporaryCleanupFailed", failure.what());
    }
}

std::string LegacyMigrationService::backupFileName(const std::string& label, const std::string& utcIsoTime,
                                                   const std::string& runId) {
    std::string stamp;
    for (const char c : utcIsoTime) {
        if (c >= '0' && c <= '9' && stamp.size() < 14) stamp.push_back(c);
    }
    return "Shelvora-" + label + "-" + stamp + "-" + runId + ".sqlite";
}

fs::path LegacyMigrationService::createVerifiedBackup(const std::string& backupDirectory, const std::string& runId,
                                                      const std::string& label) const {
    auto& db = database();
    fs::path folder;
    if (!trim(backupDirectory).empty()) {
        folder = fs::absolute(fs::path(trim(backupDirectory))).lexically_normal();
    } else {
        const auto open = db.databasePath();
        folder = (open && !open->empty() ? open->parent_path() : PathHelper::getLocalDatabaseFile().parent_path()) / "Backup";
    }
    fs::create_directories(folder);
    const fs::path file = folder / backupFileName(label, formatUtcIsoTimeMillis(clock().now()), runId);
    db.createConsistentBackupSnapshot(file);
    // The backup holds every record of the library: readable by its owner only.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    db.verifyBackupSnapshot(file);
    return file;
}

std::map<LegacyMigrationArea, fs::path> LegacyMigrationService::stageMediaArchives(
    const LegacyMigrationRequest& request) const {
    std::map<LegacyMigrationArea, fs::path> staged;
    const auto& archives = request.mediaArchives;
    if (archives.isEmpty()) return staged;
    struct Item {
        LegacyMigrationArea area;
        std::string path;
        const char* folder;
    };
    std::vector<Item> items;
    const auto wanted = [&](LegacyMigrationArea area, const std::optional<std::string>& path, const char* folder) {
        if (request.selection.includes(area) && path && !trim(*path).empty()) items.push_back({area, trim(*path), folder});
    };
    wanted(LegacyMigrationArea::coverImages, archives.coverImagesZipPath, "covers");
    wanted(LegacyMigrationArea::profileImages, archives.profileImagesZipPath, "members");
    if (items.empty()) return staged;
    const auto n = static_cast<std::int64_t>(items.size());
    for (std::int64_t i = 0; i < n; ++i) {
        progress(request.onProgress, "media_archives", i, n, "Validating selected image ZIP files");
        const auto& item = items[static_cast<std::size_t>(i)];
        staged[item.area] = LegacyMediaArchive::stage(item.path, item.folder, request.session.workingDirectory);
    }
    progress(request.onProgress, "media_archives", n, n, "Selected image ZIP files are ready");
    return staged;
}

LegacyCanonicalBundle LegacyMigrationService::transform(const LegacyMigrationRequest& request,
                                                        const fs::path& mediaDirectory,
                                                        const std::map<LegacyMigrationArea, fs::path>& staged,
                                                        const Json& targetState, const fs::path& spoolDirectory,
                                                        LegacyTargetProbes* probes) const {
    if (!_options.transform) throw refusalError(RefusalCode::legacy_conversion_unavailable);
    const auto lookup = database().legacyMigration().targetLookup(request.tenantId, request.libraryId, targetState);
    // A preview writes down what it asked, so that its rows can be shown to hold at the migration.
    std::optional<LegacyRecordingTargetLookup> recording;
    if (probes) recording.emplace(*lookup, *probes);
    const LegacyTargetLookup& target = recording ? static_cast<const LegacyTargetLookup&>(*recording) : *lookup;
    LegacyTransformRequest input;
    input.actingUserId = request.actorId;
    input.tenantId = request.tenantId;
    input.libraryId = request.libraryId;
    input.mediaDirectory = mediaDirectory;
    input.progress = request.onProgress;
    input.selection = request.selection;
    for (const auto& [area, folder] : staged) input.stagedArchives[area] = folder.string();
    input.targetState = targetState;
    input.spoolDirectory = spoolDirectory;
    return _options.transform(request.session, target, input);
}

LegacyMigrationPreview LegacyMigrationService::preview(const LegacyMigrationRequest& request) const {
    requireAllowed();
    const auto& session = request.session;
    if (!request.selection.isValid()) throw std::runtime_error(kInvalidSelectionMessage);
    LegacyMigrationPreview answer;
    if (!session.canMigrate()) {
        answer.sourceCounts = session.counts;
        for (const auto& message : session.messages) {
            if (message.severity == LegacyMigrationSeverity::warning) ++answer.warningCount;
            else ++answer.blockingCount;
        }
        answer.report = session.publicSummary();
        return answer;
    }
    requireUnchangedSource(session);
    if (_options.beforeTargetRead) _options.beforeTargetRead(request.tenantId);
    auto& store = database().legacyMigration();
    const Json state = store.getLegacyMigrationTargetState(request.tenantId, request.libraryId);
    const auto earlier = store.getLegacyMigrationRun(request.tenantId, session.sourceFingerprint);
    const auto staged = stageMediaArchives(request);

    const fs::path previewMedia = fs::path(session.workingDirectory) / "preview-media";
    // The dry run's rows wait in the private working folder as the migration's do, a few thousand
    // of each list in memory, and go with it: a large library's preview would otherwise hold every
    // row, mapping and message at once only to count them.
    const fs::path previewSpool = fs::path(session.workingDirectory) / "preview-spool";
    bool kept = false;
    const auto removePreviewFiles = [&] {
        std::error_code error;
        fs::remove_all(previewMedia, error);
        if (error) SupportLogger::error(kLogSource, "temporaryCleanupFailed", error.message());
        if (kept) return;
        fs::remove_all(previewSpool, error);
        if (error) SupportLogger::error(kLogSource, "temporaryCleanupFailed", error.message());
    };
    SupportLogger::action(kLogSource, "previewStart");
    // One preview's rows are kept at a time: an earlier one's go before this one makes its own.
    legacy_prepared_bundles::dropAll();
    try {
        fs::create_directories(previewSpool);
        fs::permissions(previewSpool, fs::perms::owner_all, fs::perm_options::replace);
        LegacyTargetProbes probes;
        auto bundle = transform(request, previewMedia, staged, state, previewSpool, &probes);
        answer.sourceCounts = session.counts;
        for (const auto& table : bundle.tableNames()) answer.tableCounts[table] = bundle.rowCount(table);
        const auto severities = countSeverities(bundle);
        answer.warningCount = severities.warnings;
        answer.blockingCount = severities.blocking;
        answer.skippedMappingCount = countSkippedMappings(bundle);
        answer.mediaDetected = bundle.mediaDetected;
        answer.mediaExported = bundle.mediaExported;
        answer.targetIsFresh = state.value("is_fresh", false);
        Json report = bundle.report.is_object() ? bundle.report : Json::object();
        report["status"] = "preview";
        report["run_id"] = session.runId;
        report["target_is_fresh"] = answer.targetIsFresh;
        report["reconciliation_available"] = earlier && earlier->value("status", Json()) == Json("completed");
        const Json summary = session.publicSummary();
        report["source_diagnostics"] = Json{{"tables", summary["tables"]},
                                            {"columns", summary["columns"]},
                                            {"schema_fingerprint", session.schemaFingerprint}};
        answer.report = std::move(report);
        // The migration that follows publishes these rows when nothing they came from has changed.
        kept = keepForMigration(request, state, bundle, probes);
        SupportLogger::action(kLogSource, "previewSuccess");
    } catch (const std::exception& failure) {
        removePreviewFiles();
        SupportLogger::error(kLogSource, "previewFailed", failure.what());
        throw;
    }
    removePreviewFiles();
    // The dry run's maps are gone (its rows wait in the working folder, a few thousand of each
    // list in memory): their pages go back before the migration's worker, which may not reuse
    // them, takes its own.
    returnFreedMemory();
    return answer;
}

LegacyMigrationResult LegacyMigrationService::migrate(const LegacyMigrationRequest& request) const {
    return runMigration(request, false, false, std::nullopt);
}

LegacyMigrationResult LegacyMigrationService::runMigration(const LegacyMigrationRequest& request, bool merge,
                                                           bool reconcile,
                                                           const std::optional<fs::path>& verifiedBackupPath) const {
    const auto& session = request.session;
    bool published = false;
    std::optional<fs::path> runMedia;
    try {
        requireAllowed();
        SupportLogger::action(kLogSource, "migrationStart");
        runMedia = runMediaDirectory(session);
        if (!request.selection.isValid()) throw std::runtime_error(kInvalidSelectionMessage);
        if (!session.canMigrate()) throw std::runtime_error("This legacy database requires review before migration.");
        requireUnchangedSource(session);
        auto& store = database().legacyMigration();
        const auto earlier = store.getLegacyMigrationRun(request.tenantId, session.sourceFingerprint);
        const bool completed = earlier && earlier->value("status", Json()) == Json("completed");
        if (completed && !reconcile) throw std::runtime_error(kAlreadyMigrated);
        if (reconcile && !completed) {
            throw std::runtime_error("Reconciliation requires a completed migration from this exact source database.");
        }
        if (_options.beforeTargetRead) _options.beforeTargetRead(request.tenantId);
        const Json state = store.getLegacyMigrationTargetState(request.tenantId, request.libraryId);
        const auto staged = stageMediaArchives(request);
        if (!merge && !reconcile && !state.value("is_fresh", false)) {
            throw std::runtime_error("Migration requires a fresh local library. Existing records were not changed.");
        }
        progress(request.onProgress, "integrity", 0, 1, "Performing deep source integrity validation");
        _reader.validateIntegrity(session.workingCopyPath);
        progress(request.onProgress, "backup", 0, 1, "Creating and verifying a recovery backup");
        fs::path backup;
        if (verifiedBackupPath) {
            database().verifyBackupSnapshot(*verifiedBackupPath);
            backup = *verifiedBackupPath;
        } else {
            backup = createVerifiedBackup(request.backupDirectory, session.runId, "before-migration");
        }
        // The converted rows wait in the private working folder, a few thousand of each list in
        // memory, and the store reads them back row by row as it publishes.
        std::optional<LegacyCanonicalBundle> prepared = preparedBundle(request, state);
        auto bundle = prepared ? std::move(*prepared) : transform(request, *runMedia, staged, state, session.workingDirectory);
        prepared.reset();
        const std::int64_t warningCount = countSeverities(bundle).warnings;
        const std::int64_t mediaExported = bundle.mediaExported;
        const std::int64_t mediaDetected = bundle.mediaDetected;
        Json report = bundle.report.is_object() ? bundle.report : Json::object();
        progress(request.onProgress, "publish", 0, 1, "Publishing validated records");
        const Json run = store.applyLegacyMigrationBundle(bundle, merge, reconcile);
        published = true;

        Json warnings = Json::array();
        completionStep(warnings, "Collection search indexing needs to be refreshed.", "searchIndexRepairFailed",
                       [&] { collection::repairCollectionSearchIndex(database(), request.tenantId, request.libraryId); });
        Json targetCounts;
        const bool recounted = completionStep(warnings, "Final record recount was unavailable.", "finalRecountFailed", [&] {
            targetCounts = store.getLegacyMigrationTargetState(request.tenantId, request.libraryId).at("counts");
        });
        Json validation = Json::object();
        const bool validated = completionStep(warnings, "Post-migration relationship validation could not be completed.",
                                              "relationshipValidationFailed", [&] {
                                                  validation = store.validateLegacyMigrationResult(request.tenantId,
                                                                                                   request.libraryId);
                                              });
        if (validated && validation.value("valid", false) != true) {
            warnings.push_back("Post-migration relationship validation requires attention.");
        }
        completionStep(warnings, "Temporary decrypted migration files require cleanup.", "workingCopyCleanupFailed",
                       [&] { discard(session); });

        LegacyMigrationResult result;
        result.runId = session.runId;
        result.migratedCounts = intMap(run.value("migrated_counts", Json(run.value("migrated_counts_json", Json()))));
        if (merge && run.contains("report") && run.at("report").is_object()) {
            for (auto it = run.at("report").begin(); it != run.at("report").end(); ++it) report[it.key()] = it.value();
        }
        Json counts = Json::object();
        for (const auto& [table, count] : result.migratedCounts) counts[table] = count;
        report["status"] = "completed";
        report["run_id"] = session.runId;
        report["target_counts"] = recounted ? targetCounts : counts;
        report["post_migration_validation"] = validation;
        report["recovery_backup_created"] = true;
        report["recovery_backup_path"] = backup.string();
        report["completion_warnings"] = warnings;
        Json media = report.value("media", Json::object());
        if (!media.is_object()) media = Json::object();
        media["imported"] = mediaExported;
        report["media"] = media;

        try {
            store.finalizeLegacyMigrationRun(session.runId, report);
        } catch (const std::exception& failure) {
            report["completion_warnings"].push_back("The final migration report could not be attached to its audit record.");
            SupportLogger::error(kLogSource, "runReportFinalizeFailed", failure.what());
        }
        std::optional<std::string> reportPath;
        try {
            const fs::path folder = _options.reportRoot ? PathHelper::ensureDirectory(_options.reportRoot())
                                                        : PathHelper::getLegacyMigrationReportDirectory();
            const fs::path file = folder / ("migration-" + session.runId + ".json");
            writeReportFile(file, report);
            reportPath = file.string();
        } catch (const std::exception& failure) {
            report["completion_warnings"].push_back("The separate report file could not be saved.");
            SupportLogger::error(kLogSource, "reportWriteFailed", failure.what());
        }
        progress(request.onProgress, "complete", 1, 1, "Migration completed");
        SupportLogger::action(kLogSource, "migrationSuccess");

        result.warningCount = warningCount;
        result.mediaExported = mediaExported;
        result.mediaDetected = mediaDetected;
        result.mediaImported = mediaExported;
        result.reportPath = reportPath;
        result.report = std::move(report);
        safeDeleteWorkingDirectory(session);
        // The publication's larger page cache and the conversion's lists are given back, not
        // kept resident by the application for the rest of its run.
        returnFreedMemory();
        return result;
    } catch (const std::exception& failure) {
        if (!published && runMedia) {
            std::error_code error;
            fs::remove_all(*runMedia, error);
        }
        SupportLogger::error(kLogSource, "migrationFailed", failure.what());
        safeDeleteWorkingDirectory(session);
        throw;
    }
}

LegacyMigrationResult LegacyMigrationService::runLoggedWorkflow(const LegacyMigrationRequest& request, bool merge,
                                                                bool reconcile, const char* event) const {
    requireAllowed();
    if (!request.selection.isValid() || !request.session.canMigrate()) throw std::runtime_error(kNotReady);
    const std::string name(event);
    SupportLogger::action(kLogSource, name + "Start");
    try {
        auto result = runMigration(request, merge, reconcile, std::nullopt);
        SupportLogger::action(kLogSource, name + "Success");
        return result;
    } catch (const std::exception& failure) {
        SupportLogger::error(kLogSource, name + "Failed", failure.what());
        throw;
    }
}

LegacyMigrationResult LegacyMigrationService::mergeExistingDataAndMigrate(const LegacyMigrationRequest& request) const {
    return runLoggedWorkflow(request, true, false, "mergeMigration");
}

LegacyMigrationResult LegacyMigrationService::reconcileCompletedMigration(const LegacyMigrationRequest& request) const {
    return runLoggedWorkflow(request, false, true, "reconciliation");
}

LegacyMigrationResult LegacyMigrationService::replaceExistingDataAndMigrate(const LegacyMigrationRequest& request) const {
    requireAllowed();
    const auto& session = request.session;
    if (!request.selection.isValid() || !session.canMigrate()) throw std::runtime_error(kNotReady);
    requireUnchangedSource(session);
    if (!safeRunId(session.runId)) throw std::runtime_error(kNotReady);
    auto& store = database().legacyMigration();
    const auto earlier = store.getLegacyMigrationRun(request.tenantId, session.sourceFingerprint);
    if (earlier && earlier->value("status", Json()) == Json("completed")) throw std::runtime_error(kAlreadyMigrated);

    SupportLogger::action(kLogSource, "replacementMigrationStart");
    std::string backupPath;
    bool cleared = false;
    try {
        progress(request.onProgress, "replacement_backup", 0, 1, "Creating a verified recovery backup");
        const fs::path backup = createVerifiedBackup(request.backupDirectory, session.runId, "before-cleaning");
        backupPath = backup.string();
        progress(request.onProgress, "replacement_backup", 1, 1, "Recovery backup verified");
        store.clearLegacyMigrationTargetData(request.tenantId, request.libraryId,
                                             [&](int done, int total, const std::string& area) {
                                                 progress(request.onProgress, "cleaning_" + area, done, total,
                                                          "Cleaning existing library data");
                                             });
        cleared = true;
        auto result = runMigration(request, false, false, backup);
        result.report["replacement_backup_path"] = backupPath;
        result.report["existing_data_replaced"] = true;
        try {
            store.finalizeLegacyMigrationRun(result.runId, result.report);
        } catch (const std::exception& failure) {
            SupportLogger::error(kLogSource, "runReportFinalizeFailed", failure.what());
        }
        if (result.reportPath) {
            try {
                writeReportFile(*result.reportPath, result.report);
            } catch (const std::exception& failure) {
                SupportLogger::error(kLogSource, "reportWriteFailed", failure.what());
            }
        }
        SupportLogger::action(kLogSource, "replacementMigrationSuccess");
        return result;
    } catch (const std::exception& failure) {
        SupportLogger::error(kLogSource, "replacementMigrationFailed", failure.what());
        if (backupPath.empty()) throw;
        throw LegacyReplacementError(failure.what(), cleared, backupPath);
    }
}

void LegacyMigrationService::exportReport(const Json& report, const std::string& path) const {
    const fs::path file = fs::absolute(fs::path(path)).lexically_normal();
    if (path.empty() || file.filename().empty()) throw std::runtime_error("Choose a file for the migration report.");
    fs::create_directories(file.parent_path());
    writeReportFile(file, report);
    SupportLogger::action(kLogSource, "reportExported");
}

}  // namespace shelvora::legacy_migration
