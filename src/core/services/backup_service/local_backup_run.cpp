// One backup run of LocalBackupService: snapshot, archive, verification, rename, record, retention.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/backup_snapshot.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/backup_service/backup_archive.h"
#include "core/services/backup_service/backup_files.h"
#include "core/services/backup_service/backup_state_json.h"
#include "core/services/backup_service/carried_string_key.h"
#include "core/services/backup_service/local_backup_service.h"
#include "core/services/backup_service/sealed_value.h"
#include "core/services/security_service.h"
#include "core/services/storage_failure.h"
#include "core/services/string_encryption_keys.h"
#include "core/utils/base64.h"
#include "core/utils/error_text.h"
#include "core/utils/iso_time.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"
namespace shelvora {
namespace {

namespace fs = std::filesystem;

// Ends a run as cancelled at one of its checks.
class BackupRunCancelled : public std::runtime_error {
public:
    BackupRunCancelled() : std::runtime_error(BackupMessages::kCancelled) {}
};

// The error's own sentence without a leading kind label, or the general sentence.
std::string backupFailureMessage(const std::exception& error) {
    const std::string text = withoutErrorKindLabel(error.what());
    return text.empty() ? std::string(BackupMessages::kRunFailed) : text;
}

// Moves the finished archive to its name without ever replacing a file there. Hard links refuse
// an existing name; file systems without them (FAT drives) fall back to a checked rename.
void publishArchiveWithoutReplacing(const fs::path& partial, const fs::path& target) {
    if (::link(partial.c_str(), target.c_str()) == 0) {
        ::unlink(partial.c_str());
        return;
    }
    if (errno == EEXIST) throw std::runtime_error("A backup archive with this name already exists.");
    std::error_code error;
    if (fs::exists(target, error)) throw std::runtime_error("A backup archive with this name already exists.");
    fs::rename(partial, target);
}

}  // namespace

class LocalBackupService::Run {
public:
    Run(LocalBackupService& service, BackupConfiguration configuration, std::string trigger)
        : _service(service), _configuration(std::move(configuration)), _trigger(std::move(trigger)) {
        _start = _service._clock->now();
        _record.id = std::to_string(
            std::chrono::duration_cast<std::chrono::microseconds>(_start.time_since_epoch()).count());
        _record.type = _configuration.type;
        _record.status = BackupStatus::Running;
        _record.startedAtUtc = _start;
        _record.trigger = _trigger;
    }

    BackupRecord execute() {
        try {
            _service.upsertRecord(_record);  // a failure here is the caller's, with nothing recorded
        } catch (const std::exception& error) {
            if (isDiskFull(error)) throw StateError(BackupMessages::kHistoryDiskFull);
            throw;
        }
        _service.crashPoint("running-recorded");
        try {
            return pack();
        } catch (const std::exception& error) {
            return fail(error, std::current_exception());
        }
    }

private:
    BackupRecord pack() {
        _service.publishProgress({.step = "Preparing backup", .totalSteps = 1}, true);
        const fs::path location =
            validateBackupDestination(_configuration.location, _service._host->protectedPaths());
        const auto databaseFile = _service._database.databasePath();
        if (!databaseFile) throw refusalError(RefusalCode::database_not_open);

        std::vector<backup_archive::SourceFile> assets;
        if (_record.type == BackupType::Full) {
            assets = backup_archive::collectAssetFiles(_service._host->localDataDirectory(),
                                                       databaseFile->filename().string());
        }
        std::error_code error;
        std::int64_t estimate = static_cast<std::int64_t>(fs::file_size(*databaseFile, error));
        if (error) estimate = 0;
        const std::int64_t databaseBytes = estimate;
        for (const auto& asset : assets) estimate += asset.sizeBytes;
        ensureFreeSpace(location, databaseBytes, estimate);

        const fs::path folder = backup_files::typeFolder(location, _record.type);
        fs::create_directories(folder);
        _work = _service._host->privateBackupRoot() / (std::string(backup_files::kWorkFolderPrefix) + _record.id);
        fs::create_directories(_work / "database");
        fs::permissions(_work, fs::perms::owner_all);

        const auto n = static_cast<std::int64_t>(assets.size());
        _totalSteps = n + 5;
        _totalBytes = estimate;
        _stage = Stage::Snapshot;
        publish("Creating a consistent database snapshot", 0, 0, 0, false);
        const fs::path snapshot = _work / "database" / "shelvora.sqlite";
        _service._database.createConsistentBackupSnapshot(snapshot);
        // The key of the gateway secrets goes with them, inside the encrypted snapshot, so a
        // restore on another computer can still read them.
        if (const auto stringKey = string_encryption::configuredKey()) {
            auto copy = _service._database.openPortableDatabase(snapshot, true, false);
            carried_string_key::seal(copy, *stringKey);
        }
        _service._database.verifyBackupSnapshot(snapshot);
        _service.crashPoint("snapshot-made");
        throwIfCancelled();

        _stage = Stage::Archive;
        publish("Packaging database", 1, 0, 0, n + 2);
        std::vector<backup_archive::PackedEntry> entries;
        entries.push_back(backup_archive::describeEntry(backup_archive::kDatabaseEntry, snapshot));
        std::int64_t assetBytes = 0;
        for (const auto& asset : assets) {
            throwIfCancelled();
            entries.push_back(
                backup_archive::describeEntry(std::string(backup_archive::kAssetPrefix) + asset.relativePath, asset.file));
            assetBytes += entries.back().sizeBytes;
        }
        const std::string manifest = manifestJson(entries, n, assetBytes);

        const std::string stem =
            backup_files::freeArchiveStem(folder, backup_files::archiveStem(_record.type, _start));
        _partial = backup_files::partialPath(folder, stem);
        const fs::path archive = backup_files::archivePath(folder, stem);
        backup_archive::writeArchive(
            _partial, entries, manifest,
            {.cancelRequested = [this] { return cancelRequested(); },
             .progress = [this, n](double done) {
                 const auto files = static_cast<std::int64_t>(std::floor(done * static_cast<double>(n + 2)));
                 publish(files < 2 ? "Packaging database" : "Adding library files", 1 + files,
                         static_cast<std::int64_t>(done * static_cast<double>(_totalBytes)), files, n + 2);
             }});
        _service.crashPoint("archive-written");
        throwIfCancelled();

        publish("Verifying backup", n + 3, _totalBytes, n + 2, n + 2);
        const std::string checksum = backup_archive::verifyArchive(_partial, std::nullopt);
        _service.crashPoint("archive-verified");

        publish("Finalizing backup", n + 4, _totalBytes, n + 2, n + 2);
        publishArchiveWithoutReplacing(_partial, archive);
        _partial.clear();
        _published = archive;
        backup_files::syncFolder(folder);
        _service.crashPoint("archive-renamed");
        publish("Finalizing backup", n + 5, _totalBytes, n + 2, n + 2, true);

        BackupRecord completed = _record;
        completed.status = BackupStatus::Completed;
        completed.completedAtUtc = _service._clock->now();
        completed.path = archive.string();
        completed.sizeBytes = static_cast<std::int64_t>(fs::file_size(archive));
        completed.checksum = checksum;
        completed.message = BackupMessages::kCompleted;
        completed.fileCount = n + 2;
        _stage = Stage::Record;
        _service.upsertRecord(completed);
        _published.clear();
        _service.crashPoint("completed-recorded");

        // The archive is good from here on: later trouble is a warning on its record.
        try {
            cleanupRetention(location);
        } catch (const std::exception& failure) {
            completed.message = std::string(BackupMessages::kCompleted) +
                                " Older backups could not be removed: " + backupFailureMessage(failure);
            SupportLogger::log("DatabaseBackup: retention failed: " + backupFailureMessage(failure));
            try {
                _service.upsertRecord(completed);
            } catch (const std::exception&) {
                // The completed entry stays as written.
            }
        }
        SupportLogger::log("DatabaseBackup: completed type=" + std::string(backupTypeName(_record.type)) +
                           " trigger=" + _trigger + " bytes=" + std::to_string(completed.sizeBytes));
        removeLeftovers();
        return completed;
    }

    BackupRecord fail(const std::exception& error, std::exception_ptr) {
        const bool cancelled = dynamic_cast<const BackupRunCancelled*>(&error) != nullptr ||
                               dynamic_cast<const backup_archive::PackingCancelled*>(&error) != nullptr;
        const bool unverified = dynamic_cast<const backup_archive::VerificationFailure*>(&error) != nullptr;
        BackupRecord failed = _record;
        failed.status = cancelled    ? BackupStatus::Cancelled
                        : unverified ? BackupStatus::VerificationFailed
                                     : BackupStatus::Failed;
        failed.message = cancelled ? std::string(BackupMessages::kCancelled) : runFailureMessage(error);
        // An archive whose run could not be recorded is no good backup: it never keeps its name.
        if (!_published.empty()) {
            std::error_code ignored;
            fs::remove(_published, ignored);
            _published.clear();
        }
        failed.completedAtUtc = _service._clock->now();
        try {
            _service.upsertRecord(failed);
        } catch (const std::exception& writeError) {
            SupportLogger::log(std::string("DatabaseBackup: history not saved: ") + writeError.what());
        }
        SupportLogger::error("DatabaseBackup", "run " + _trigger + " " + std::string(backupTypeName(_record.type)),
                             *failed.message);
        removeLeftovers();
        if (cancelled) return failed;
        offerFailureToNotificationQueue(*failed.message);
        throw StateError(*failed.message);
    }

    // The queue keeps only member-facing events, so today this stores nothing; staff learn of the
    // failure from the page and its history. Its own failure must not hide the run's.
    void offerFailureToNotificationQueue(const std::string& message) {
        try {
            const nlohmann::json context{{"message", message},
                                         {"occurred_at", formatUtcIsoTime(_service._clock->now())}};
            _service._database.notifications().queueLocalNotificationEvent(
                _service._host->tenantId().value_or("local-organization"), "database_backup_failed", context);
        } catch (const std::exception& error) {
            SupportLogger::log(std::string("DatabaseBackup: failure notification not queued: ") + error.what());
        }
    }

    std::string manifestJson(const std::vector<backup_archive::PackedEntry>& entries, std::int64_t assetCount,
                             std::int64_t assetBytes) {
        nlohmann::ordered_json manifest;
        manifest["format"] = "shelvora-backup";
        manifest["format_version"] = 1;
        manifest["application_version"] = SHELVORA_VERSION;
        manifest["application_build"] = "3";
        manifest["database_schema"] = _service._database.getBackupSchemaVersion();
        manifest["backup_type"] = _record.type == BackupType::Full ? "FULL" : "DATABASE";
        manifest["created_at_utc"] = formatUtcIsoTime(_start);
        const auto tenant = _service._host->tenantId();
        manifest["tenant_id"] = tenant ? nlohmann::ordered_json(*tenant) : nlohmann::ordered_json(nullptr);
        manifest["library_ids"] = _service._host->sessionLibraryIds();
        manifest["database"] = backup_archive::kDatabaseEntry;
        manifest["asset_root"] = _record.type == BackupType::Full ? nlohmann::ordered_json(backup_archive::kAssetPrefix)
                                                                  : nlohmann::ordered_json(nullptr);
        manifest["asset_file_count"] = assetCount;
        manifest["asset_bytes"] = assetBytes;
        // For a restore on another machine: where the assets' stored paths pointed.
        manifest["data_directory"] = _service._host->localDataDirectory().string();
        nlohmann::ordered_json listed = nlohmann::ordered_json::array();
        for (const auto& entry : entries) {
            listed.push_back({{"name", entry.name}, {"size", entry.sizeBytes}, {"sha256", entry.sha256}});
        }
        manifest["entries"] = std::move(listed);
        return manifest.dump(2);
    }

    // The snapshot is written to the private work folder, then the archive to the destination: each
    // disk must hold what is written there, and one disk holding both must hold the sum. Where the
    // room cannot be told, the write itself reports a full disk.
    void ensureFreeSpace(const fs::path& location, std::int64_t databaseBytes, std::int64_t archiveBytes) {
        const auto withMargin = [](std::int64_t bytes) {
            return bytes <= 0 ? std::uintmax_t{0} : static_cast<std::uintmax_t>(std::ceil(static_cast<double>(bytes) * 1.2));
        };
        const fs::path workRoot = _service._host->privateBackupRoot();
        const std::uintmax_t snapshot = withMargin(databaseBytes);
        const std::uintmax_t archive = withMargin(archiveBytes);
        if (onSameDisk(workRoot, location)) {
            if (hasLessFreeSpaceThan(location, snapshot + archive)) throw StateError(BackupMessages::kNoFreeSpace);
            return;
        }
        if (hasLessFreeSpaceThan(location, archive) || hasLessFreeSpaceThan(workRoot, snapshot)) {
            throw StateError(BackupMessages::kNoFreeSpace);
        }
    }

    // A full disk is named by the step that wrote to it; anything else reads as before.
    std::string runFailureMessage(const std::exception& error) const {
        if (isDiskFull(error)) {
            switch (_stage) {
                case Stage::Snapshot: return BackupMessages::kWorkFolderFull;
                case Stage::Archive: return BackupMessages::kDestinationFull;
                case Stage::Record: return BackupMessages::kHistoryDiskFull;
                case Stage::Preparing: break;
            }
        }
        return backupFailureMessage(error);
    }

    // Completed backups of this type beyond the newest `keep` lose their archive and their entry.
    void cleanupRetention(const fs::path& location) {
        const int keep = std::clamp(_configuration.retentionCount, 1, 100);
        std::optional<std::string> firstFailure;
        {
            std::lock_guard lock(_service._mutex);
            std::vector<BackupRecord> next = _service._history;
            int kept = 0;
            std::vector<std::string> dropped;
            for (const BackupRecord& entry : next) {
                if (entry.type != _record.type || entry.status != BackupStatus::Completed) continue;
                if (++kept <= keep) continue;
                std::error_code error;
                if (entry.path && !entry.path->empty() && fs::exists(*entry.path, error)) {
                    if (!backup_files::isManagedArchive(location, *entry.path)) {
                        dropped.push_back(entry.id);  // not ours to delete: only the entry goes
                        continue;
                    }
                    fs::remove(*entry.path, error);
                    if (error) {
                        if (!firstFailure) firstFailure = error.message();
                        continue;
                    }
                }
                dropped.push_back(entry.id);
            }
            if (dropped.empty()) {
                if (firstFailure) throw std::runtime_error(*firstFailure);
                return;
            }
            std::erase_if(next, [&](const BackupRecord& entry) {
                return std::find(dropped.begin(), dropped.end(), entry.id) != dropped.end();
            });
            std::swap(_service._history, next);
            try {
                _service.persistHistory();
            } catch (...) {
                std::swap(_service._history, next);
                throw;
            }
        }
        _service.notifyListeners();
        if (firstFailure) throw std::runtime_error(*firstFailure);
    }

    bool cancelRequested() const {
        std::lock_guard lock(_service._mutex);
        return _service._cancelRequested;
    }

    void throwIfCancelled() const {
        if (cancelRequested()) throw BackupRunCancelled();
    }

    void publish(const char* step, std::int64_t completed, std::int64_t bytes, std::int64_t files,
                 std::int64_t totalFiles, bool force = false) {
        _service.publishProgress({.step = step,
                                  .processedBytes = bytes,
                                  .totalBytes = _totalBytes,
                                  .processedFiles = files,
                                  .totalFiles = totalFiles,
                                  .completedSteps = completed,
                                  .totalSteps = _totalSteps},
                                 force || completed == 0);
    }

    void removeLeftovers() {
        std::error_code error;
        if (!_partial.empty()) fs::remove(_partial, error);
        if (!_work.empty()) fs::remove_all(_work, error);
    }

    LocalBackupService& _service;
    BackupConfiguration _configuration;
    std::string _trigger;
    std::chrono::system_clock::time_point _start;
    BackupRecord _record;
    fs::path _work;
    fs::path _partial;
    fs::path _published;  // named, not yet recorded as completed
    // The step writing when a run fails, so a full disk is named by where it was.
    enum class Stage { Preparing, Snapshot, Archive, Record };
    Stage _stage = Stage::Preparing;
    std::int64_t _totalSteps = 1;
    std::int64_t _totalBytes = 0;
};

BackupRecord LocalBackupService::backupNow(const std::string& trigger) {
    if (trigger == "manual") requireAction("backups.start");
    BackupConfiguration configuration;
    {
        std::lock_guard lock(_mutex);
        ensureLocalMode();
        if (_running) throw refusalError(RefusalCode::backup_in_progress);
        _running = true;
        _cancelRequested = false;
        configuration = _configuration;
    }
    notifyListeners();
    std::optional<BackupRecord> record;
    std::exception_ptr failure;
    try {
        record = Run(*this, configuration, trigger).execute();
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(_mutex);
        _running = false;
        _cancelRequested = false;
        _progress.reset();
        try {
            reschedule(true);
        } catch (const std::exception& error) {
            SupportLogger::log(std::string("DatabaseBackup: schedule not saved: ") + error.what());
        }
    }
    _runEnded.notify_all();
    notifyListeners();
    if (failure) std::rethrow_exception(failure);
    return *record;
}

}  // namespace shelvora

// -----------------------------------------------------------------------------------------------

namespace shelvora::carried_string_key {
namespace {

constexpr const char* kCarriedKeyName = "string_encryption_key";
constexpr std::string_view kSealedPrefix = "sealed_string_key:";
constexpr std::string_view kSealedMarker = "k:";

// 32 key bytes for one purpose's seal, from the recovery key it stands on.
std::string sealKeyFor(std::string_view purpose, std::string_view recoveryMaterial) {
    Sha256Stream digest;
    digest.update("shelvora carried string key\n");
    digest.update(purpose);
    digest.update("\n");
    // A raw key reads the same in either letter case.
    const bool rawKey = recoveryMaterial.size() == 67 && recoveryMaterial.starts_with("x'") && recoveryMaterial.ends_with("'");
    digest.update(rawKey ? toLowerAscii(std::string(recoveryMaterial)) : std::string(recoveryMaterial));
    const std::string hex = digest.hexDigest();
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

void createCarriedTable(sqlite::Connection& snapshot) {
    snapshot.execute(std::string("CREATE TABLE IF NOT EXISTS ") + kTable + " (name TEXT PRIMARY KEY, value TEXT NOT NULL)");
}

}  // namespace

void sealUnder(sqlite::Connection& snapshot, const std::optional<std::string>& key, std::string_view purpose,
               std::string_view recoveryMaterial) {
    createCarriedTable(snapshot);
    const std::string plain = std::string(kSealedMarker) + (key ? base64Encode(*key) : "");
    snapshot.execute(std::string("INSERT OR REPLACE INTO ") + kTable + " (name, value) VALUES (?, ?)",
                     {std::string(kSealedPrefix) + std::string(purpose),
                      sealed_value::seal(sealKeyFor(purpose, recoveryMaterial), plain)});
}

Unsealed unseal(sqlite::Connection& snapshot, std::string_view purpose, std::string_view recoveryMaterial) {
    if (!snapshot.tableExists(kTable)) return {};
    const auto row = snapshot.queryOne(std::string("SELECT value FROM ") + kTable + " WHERE name = ?",
                                       {std::string(kSealedPrefix) + std::string(purpose)});
    if (!row || !row->at("value").is_string()) return {};
    const auto plain = sealed_value::open(sealKeyFor(purpose, recoveryMaterial), row->at("value").get<std::string>());
    if (!plain || !plain->starts_with(kSealedMarker)) return {Unsealed::State::WrongKey, std::nullopt};
    const std::string encoded = plain->substr(kSealedMarker.size());
    if (encoded.empty()) return {Unsealed::State::Opened, std::nullopt};
    return {Unsealed::State::Opened, base64Decode(encoded)};
}

void seal(sqlite::Connection& snapshot, std::string_view key) {
    createCarriedTable(snapshot);
    snapshot.execute(std::string("INSERT OR REPLACE INTO ") + kTable + " (name, value) VALUES (?, ?)",
                     {kCarriedKeyName, base64Encode(key)});
}

int adopt(sqlite::Connection& restored, const std::optional<std::string>& currentKey,
          const std::optional<std::string>& unsealed) {
    if (!restored.tableExists(kTable)) return 0;
    std::optional<std::string> carried = unsealed;
    const auto row = restored.queryOne(std::string("SELECT value FROM ") + kTable + " WHERE name = ?", {kCarriedKeyName});
    if (!carried && row && row->at("value").is_string()) carried = base64Decode(row->at("value").get<std::string>());
    int moved = 0;
    restored.execute("BEGIN IMMEDIATE");
    try {
        if (carried && carried->size() == 32 && (!currentKey || *currentKey != *carried) &&
            restored.tableExists("local_notification_gateways")) {
            const auto rows = restored.query(
                "SELECT id, encrypted_secret FROM local_notification_gateways WHERE encrypted_secret IS NOT NULL AND encrypted_secret != ''");
            if (!rows.empty() && (!currentKey || currentKey->size() != 32)) {
                throw PortableBackupException("portable_string_key_unavailable");
            }
            for (const auto& row : rows) {
                const std::string secret =
                    string_encryption::decryptWith(*carried, row.at("encrypted_secret").get<std::string>());
                // A secret the carried key does not open was unreadable before the backup too.
                if (secret.empty()) continue;
                const auto& id = row.at("id");
                const sqlite::Value key = id.is_number_integer() ? sqlite::Value(id.get<std::int64_t>())
                                                                 : sqlite::Value(id.is_string() ? id.get<std::string>() : id.dump());
                restored.execute("UPDATE local_notification_gateways SET encrypted_secret = ? WHERE id = ?",
                                 {string_encryption::encryptWith(*currentKey, secret), key});
                ++moved;
            }
        }
        restored.execute(std::string("DROP TABLE ") + kTable);
        restored.execute("COMMIT");
    } catch (...) {
        restored.execute("ROLLBACK");
        throw;
    }
    return moved;
}

}  // namespace shelvora::carried_string_key
