#include "features/cloud_backup/data/portable_backup_service.h"

#include <sys/stat.h>

#include <chrono>
#include <random>

#include <nlohmann/json.hpp>
#include <zip.h>

#include "core/config/app_config_dependencies.h"
#include "core/database/sqlite/backup_snapshot.h"
#include "core/database/sqlite/modules/portable_backup_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/backup_service/backup_archive.h"
#include "core/services/backup_service/backup_files.h"
#include "core/services/backup_service/carried_string_key.h"
#include "core/services/security_service.h"
#include "core/services/string_encryption_keys.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "features/cloud_backup/crypto/installation_recovery_key.h"
#include "features/cloud_backup/data/local_restore_flow.h"
#include "features/cloud_backup/data/portable_archive_path.h"
#include "features/cloud_backup/data/portable_archive_reader.h"
#include "features/cloud_backup/data/portable_archive_writer.h"
#include "features/cloud_backup/data/portable_restore_journal.h"
#include "features/cloud_backup/data/recovery_copies.h"
namespace shelvora {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
namespace journal_io = portable_restore_journal;

constexpr const char* kStagingPrefix = "work-";

bool isStagingFolderName(const std::string& name) { return name.starts_with(kStagingPrefix); }

std::string portableRandomSuffix() {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string suffix;
    for (int i = 0; i < 16; ++i) suffix += "0123456789abcdef"[digit(device)];
    return suffix;
}

std::string restoreIdNow() {
    return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(
                              systemClockInstance().now().time_since_epoch())
                              .count());
}

// The manifest entries that a restore puts back below "local": the archive's assets without what
// belonged to the installation that made it. Every path is checked again.
Json assetEntries(const Json& manifest) {
    Json assets = Json::array();
    for (const Json& entry : manifest.at("entries")) {
        const std::string path = entry.at("path").get<std::string>();
        if (!path.starts_with(portable_archive_path::kAssetPrefix)) continue;  // the database, checked when extracted
        if (backup_archive::assetPathKind(std::string_view(path).substr(7)) ==
            backup_archive::AssetPathKind::InstallationState) {
            continue;
        }
        assets.push_back(entry);
        portable_archive_path::restorableAssetPath(path);
    }
    return assets;
}

// Removes from an extracted "assets" folder what belonged to the installation that made the
// backup (its cloud backup settings, older backups' state files), so it never reaches "local".
void dropInstallationState(const fs::path& assets) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(assets, error)) {
        const std::string name = entry.path().filename().string();
        if (backup_archive::assetPathKind(name) == backup_archive::AssetPathKind::InstallationState) {
            fs::remove_all(entry.path());
        }
    }
}

Json textList(const Json& values) {
    Json texts = Json::array();
    for (const Json& value : values) texts.push_back(value.is_string() ? value.get<std::string>() : value.dump());
    return texts;
}

}  // namespace

PortableBackupService::PortableBackupService(SqliteDatabase& database, Options options)
    : _database(database), _options(std::move(options)) {}

void PortableBackupService::reached(std::string_view step) const {
    if (_options.crashPoint) _options.crashPoint(step);
}

fs::path PortableBackupService::privateRoot() const {
    const fs::path root = _options.privateRoot();
    fs::create_directories(root);
    return root;
}

fs::path PortableBackupService::journalFile() const { return privateRoot() / journal_io::kJournalFile; }

fs::path PortableBackupService::validateStaging(const fs::path& directory) const {
    const fs::path root = fs::canonical(privateRoot());
    fs::create_directories(directory);
    const fs::path resolved = fs::canonical(directory);
    const fs::path relative = resolved.lexically_relative(root);
    if (relative.empty() || relative == "." || *relative.begin() == "..") {
        throw PortableBackupException("portable_private_staging_required");
    }
    return resolved;
}

fs::path PortableBackupService::createStagingDirectory() const {
    const fs::path root = privateRoot();
    while (true) {
        const fs::path candidate = root / (kStagingPrefix + portableRandomSuffix());
        if (::mkdir(candidate.c_str(), 0700) == 0) return candidate;
        if (errno != EEXIST) throw fs::filesystem_error("staging", candidate, std::error_code(errno, std::generic_category()));
    }
}

void PortableBackupService::discardStagingDirectory(const fs::path& directory) const {
    fs::remove_all(validateStaging(directory));
}

void PortableBackupService::discardRestorePreview(const PortableRestorePreview& preview) const {
    discardStagingDirectory(preview.stagingDirectory);
}

void PortableBackupService::sealStringKey(sqlite::Connection& snapshot, const std::optional<std::string>& cloudKey) const {
    const std::optional<std::string> stringKey = string_encryption::configuredKey();
    const std::optional<std::string> installationKey = _database.portableBackup().installationKey();
    if (installationKey && !installationKey->empty()) {
        carried_string_key::sealUnder(snapshot, stringKey, kInstallationSeal, *installationKey);
    }
    if (cloudKey) carried_string_key::sealUnder(snapshot, stringKey, kCloudSeal, *cloudKey);
}

void PortableBackupService::openSeal(PortableRestorePreview& preview, const std::string& purpose,
                                     const std::string& recoveryKey, bool required) const {
    auto db = _database.openPortableDatabase(validateStaging(preview.stagingDirectory) / "database" / "portable.sqlite",
                                             false, true);
    const auto unsealed = carried_string_key::unseal(db, purpose, recoveryKey);
    db.close();
    using State = carried_string_key::Unsealed::State;
    if (required && unsealed.state == State::Absent) throw PortableBackupException("portable_archive_not_ours");
    if (required && unsealed.state == State::WrongKey) throw PortableBackupException("portable_recovery_key_invalid");
    preview.seal = PortableRestorePreview::Seal{purpose, recoveryKey};
}

PortableBackupArtifact PortableBackupService::create(const fs::path& stagingDirectory, BackupType type,
                                                     const std::function<bool()>& isCancelled,
                                                     const std::function<void(std::size_t, std::size_t)>& onProgress,
                                                     const std::optional<std::string>& cloudKey) {
    if (_creating.exchange(true)) throw PortableBackupException("portable_busy");
    struct CreatingReset {
        std::atomic<bool>& flag;
        ~CreatingReset() { flag = false; }
    } reset{_creating};
    const std::string typeName = type == BackupType::Full ? "full" : "database";
    SupportLogger::log("PortableBackup: create started type=" + typeName);
    try {
        const fs::path staging = validateStaging(stagingDirectory);
        const fs::path localData = _options.dataDirectory() / "local";
        const fs::path snapshot = staging / "portable.sqlite";
        auto& module = _database.portableBackup();
        // Sealed and then inspected as sealed, on one connection.
        const Json description = module.createPortableBackupSnapshot(
            snapshot, [&](sqlite::Connection& db) { sealStringKey(db, cloudKey); });
        const auto members = portable_archive_writer::collectMembers(
            snapshot, localData, type == BackupType::Full,
            description.contains("assetReferences") ? description["assetReferences"] : Json::array());
        Json manifest = portable_archive_writer::writeArchive(members, staging, description, typeName, localData,
                                                              {.isCancelled = isCancelled, .onProgress = onProgress});
        const fs::path archive = staging / "library-backup.zip";
        // Read back once, as a restore would read it.
        const fs::path check = createStagingDirectory();
        try {
            inspect(archive, check);
        } catch (...) {
            std::error_code ignored;
            fs::remove_all(check, ignored);
            throw;
        }
        discardStagingDirectory(check);
        SupportLogger::log("PortableBackup: create completed files=" + std::to_string(members.size()) +
                           " bytes=" + std::to_string(manifest["totalBytes"].get<std::int64_t>()));
        return {archive, manifest.dump()};
    } catch (const std::exception& error) {
        const auto* coded = dynamic_cast<const PortableBackupException*>(&error);
        SupportLogger::error("PortableBackup", "create", coded ? coded->code() : "create failed");
        throw;
    }
}

PortableRestorePreview PortableBackupService::inspect(const fs::path& archive, const fs::path& stagingDirectory,
                                                      const std::function<bool()>& isCancelled) {
    const fs::path staging = validateStaging(stagingDirectory);
    if (!fs::is_empty(staging)) throw PortableBackupException("portable_staging_not_empty");
    portable_archive_reader::ReadHooks hooks;
    hooks.isCancelled = isCancelled;
    hooks.describeSnapshot = [this](const fs::path& file) {
        return _database.portableBackup().inspectPortableBackupSnapshot(file);
    };
    const Json manifest = portable_archive_reader::extractAndCheck(archive, staging, hooks);
    return {staging, manifest.dump(), PortableRestorePreview::Source::PortableArchive, std::nullopt};
}

PortableRestorePreview PortableBackupService::inspectLocalBackup(const fs::path& archive, const fs::path& stagingDirectory,
                                                                const std::optional<std::string>& recoveryKey,
                                                                const std::function<bool()>& isCancelled) {
    const fs::path staging = validateStaging(stagingDirectory);
    if (!fs::is_empty(staging)) throw PortableBackupException("portable_staging_not_empty");
    const Json local = portable_archive_reader::extractLocalBackup(archive, staging, isCancelled);
    const fs::path database = staging / "database" / "shelvora.sqlite";

    using Key = PortableBackupModule::SnapshotKey;
    auto& module = _database.portableBackup();
    // A key that does not fit is the engine's error; the module's own refusals pass on.
    const auto describeWith = [&](const Key& key) -> std::optional<Json> {
        try {
            return module.inspectPortableBackupSnapshot(database, key);
        } catch (const PortableBackupException&) {
            throw;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    std::optional<std::string> usedKey;
    std::optional<Json> description = describeWith(Key{Key::Kind::Installation, {}});
    if (!description) {
        if (!recoveryKey || recoveryKey->empty()) throw PortableBackupException("portable_recovery_key_required");
        description = describeWith(Key{Key::Kind::Given, *recoveryKey});
        if (!description) throw PortableBackupException("portable_recovery_key_invalid");
        usedKey = recoveryKey;
    }

    Json manifest;
    manifest["format"] = "shelvora-portable-backup";
    manifest["formatVersion"] = 1;
    manifest["backupType"] = local.value("backup_type", "") == "FULL" ? "full" : "database";
    manifest["createdAt"] = local.value("created_at_utc", "");
    for (const char* key : {"schema", "tenant", "tenantId", "libraries", "libraryIds"}) manifest[key] = (*description)[key];
    // The folder of the machine that made it, for moving the stored file paths. Archives in the
    // older layout name none: their database then keeps its paths, which only a full backup's
    // files would need moved.
    const std::string root = local.contains("data_directory") && local["data_directory"].is_string()
                                 ? local["data_directory"].get<std::string>()
                                 : "";
    if (root.empty() && manifest["backupType"] == "full") throw PortableBackupException("portable_asset_root_invalid");
    manifest["originalAssetRoot"] = root;
    Json entries = Json::array();
    if (local.contains("entries")) {
        for (const Json& item : local["entries"]) {
            entries.push_back({{"path", item.value("name", "")}, {"bytes", item.value("size", Json())},
                               {"sha256", item.value("sha256", "")}});
        }
    }
    manifest["entries"] = entries;
    return {staging, manifest.dump(), PortableRestorePreview::Source::LocalBackup, usedKey};
}

void PortableBackupService::scheduleRestore(const PortableRestorePreview& preview) {
    const fs::path journalPath = journalFile();
    if (fs::exists(fs::symlink_status(journalPath))) throw PortableBackupException("portable_restore_already_pending");
    const fs::path staging = validateStaging(preview.stagingDirectory);
    const Json manifest = Json::parse(preview.manifestJson);
    const fs::path dataDirectory = _options.dataDirectory();
    const std::string id = restoreIdNow();
    const fs::path restore = dataDirectory / (journal_io::kRestorePrefix + id);
    if (::mkdir(restore.c_str(), 0700) != 0) {
        throw fs::filesystem_error("restore", restore, std::error_code(errno, std::generic_category()));
    }
    try {
        if (!manifest.contains("originalAssetRoot") || !manifest["originalAssetRoot"].is_string()) {
            throw PortableBackupException("portable_manifest_mismatch");
        }
        const fs::path target = restore / "shelvora.sqlite";
        const bool localBackup = preview.source == PortableRestorePreview::Source::LocalBackup;
        using Key = PortableBackupModule::SnapshotKey;
        const Key sourceKey = !localBackup ? Key{}
                              : preview.recoveryKey ? Key{Key::Kind::Given, *preview.recoveryKey}
                                                    : Key{Key::Kind::Installation, {}};
        _database.portableBackup().preparePortableRestore(
            dataDirectory / "local", target, manifest["originalAssetRoot"].get<std::string>(),
            staging / "database" / (localBackup ? "shelvora.sqlite" : "portable.sqlite"), sourceKey);
        {
            // Gateway secrets of the backup's installation move to this installation's key.
            auto restored = _database.openPortableDatabase(target, true, false);
            std::optional<std::string> carried;
            if (!localBackup && preview.seal) {
                carried = carried_string_key::unseal(restored, preview.seal->purpose, preview.seal->material).key;
            }
            const int moved = carried_string_key::adopt(restored, string_encryption::configuredKey(), carried);
            restored.close();
            if (moved > 0) SupportLogger::log("PortableBackup: secrets re-encrypted for this installation: " + std::to_string(moved));
        }
        journal_io::syncFile(target);
        // The digest carried to start-up, which then need not check the whole file again.
        const auto database = backup_archive::describeEntry("shelvora.sqlite", target);
        reached("restore-prepared");

        if (fs::is_directory(fs::symlink_status(staging / "assets"))) {
            dropInstallationState(staging / "assets");
            journal_io::copyTreeDurably(staging / "assets", restore);
        }
        const Json assets = assetEntries(manifest);
        for (const Json& asset : assets) {
            const std::string path = asset.at("path").get<std::string>();
            const auto copied = backup_archive::describeEntry(path, restore / path.substr(7));
            if (copied.sizeBytes != asset.at("bytes").get<std::int64_t>() || copied.sha256 != asset.at("sha256")) {
                throw PortableBackupException("portable_checksum_invalid");
            }
        }
        backup_files::syncFolder(restore);
        backup_files::syncFolder(dataDirectory);
        reached("assets-copied");

        Json journal;
        journal["phase"] = "ready";
        journal["id"] = id;
        journal["tenantId"] = manifest.at("tenantId").is_string() ? manifest["tenantId"].get<std::string>()
                                                                    : manifest["tenantId"].dump();
        journal["libraryIds"] = textList(manifest.at("libraryIds"));
        journal["backupType"] = manifest.at("backupType");
        journal["assets"] = assets;
        journal["database"] = Json{{"bytes", database.sizeBytes}, {"sha256", database.sha256}};
        journal_io::write(journalPath, journal);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(restore, ignored);
        throw;
    }
    reached("journal-written");
    SupportLogger::log("PortableBackup: restore staged; restart required");
}

void PortableBackupService::cleanupAbandonedStaging() {
    const fs::path root = privateRoot();
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.is_directory(/*links not followed*/) && !entry.is_symlink() &&
            isStagingFolderName(entry.path().filename().string())) {
            discardStagingDirectory(entry.path());
        }
    }
    // A ".local-restore-" folder that no journal waits for is what an interrupted staging or a
    // rolled-back installation left; nothing will ever install it.
    std::optional<std::string> pendingId;
    if (const auto journal = journal_io::read(journalFile()); journal && journal->contains("id")) {
        pendingId = (*journal)["id"].is_string() ? (*journal)["id"].get<std::string>() : std::string();
    }
    const fs::path dataDirectory = _options.dataDirectory();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dataDirectory, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(journal_io::kRestorePrefix) || entry.is_symlink() || !entry.is_directory()) continue;
        if (pendingId && name == journal_io::kRestorePrefix + *pendingId) continue;
        fs::remove_all(entry.path());
        SupportLogger::log("PortableBackup: removed an abandoned restore folder");
    }
    RecoveryCopies(_options.dataDirectory).removeInterruptedDeletions();
}

void PortableBackupService::acknowledgeRestoredSession() {
    const auto journal = journal_io::read(journalFile());
    if (!journal) return;
    if (!journal->contains("phase") || (*journal)["phase"] != "completed") {
        throw PortableBackupException("portable_restore_not_completed");
    }
    journal_io::remove(journalFile());
}

}  // namespace shelvora

// -----------------------------------------------------------------------------------------------

namespace shelvora {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string restoreSummaryText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

}  // namespace

RestorePreviewSummary RestorePreviewSummary::of(const PortableRestorePreview& preview) {
    RestorePreviewSummary summary;
    const Json manifest = Json::parse(preview.manifestJson, nullptr, false);
    if (!manifest.is_object()) return summary;
    if (manifest.contains("tenant") && manifest["tenant"].is_object() && manifest["tenant"].contains("name")) {
        summary.organizationName = restoreSummaryText(manifest["tenant"]["name"]);
    }
    if (manifest.contains("libraryIds") && manifest["libraryIds"].is_array()) {
        for (const Json& id : manifest["libraryIds"]) summary.libraryIds.push_back(restoreSummaryText(id));
    }
    if (manifest.contains("libraries") && manifest["libraries"].is_array()) {
        for (const Json& library : manifest["libraries"]) {
            if (!library.is_object()) continue;
            summary.libraryNames.push_back(library.contains("name") ? restoreSummaryText(library["name"]) : "");
        }
    }
    if (manifest.contains("createdAt") && manifest["createdAt"].is_string()) summary.createdAt = manifest["createdAt"].get<std::string>();
    summary.fullBackup = manifest.contains("backupType") && manifest["backupType"] == "full";
    return summary;
}

LocalRestoreFlow::LocalRestoreFlow(std::shared_ptr<PortableBackupService> restore, BackupService& backups)
    : _restore(std::move(restore)), _backups(backups) {}

bool LocalRestoreFlow::isPortableArchive(const fs::path& archive) {
    int openError = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &openError);
    if (!zip) return false;  // the reader reports what is wrong with it
    const bool portable = zip_name_locate(zip, "manifest.json", 0) >= 0;
    zip_discard(zip);
    return portable;
}

PortableRestorePreview LocalRestoreFlow::check(const fs::path& archive, const std::string& recoveryKey,
                                               const std::function<bool()>& isCancelled) {
    SupportLogger::log("PortableBackup: restore check started");
    // A mistyped key is refused before anything is extracted.
    std::optional<std::string> engineKey;
    if (recoveryKey.find_first_not_of(" \t\r\n") != std::string::npos) {
        engineKey = InstallationRecoveryKey::engineKeyForTyped(recoveryKey);
    }
    const fs::path staging = _restore->createStagingDirectory();
    try {
        PortableRestorePreview preview;
        if (isPortableArchive(archive)) {
            // Its database is plaintext, so no key proves where it comes from but the recovery key
            // of the installation that made it, under which it carries its string key sealed.
            if (!engineKey) throw PortableBackupException("portable_recovery_key_required");
            preview = _restore->inspect(archive, staging, isCancelled);
            _restore->openSeal(preview, PortableBackupService::kInstallationSeal, *engineKey, true);
        } else {
            preview = _restore->inspectLocalBackup(archive, staging, engineKey, isCancelled);
        }
        SupportLogger::log("PortableBackup: restore check passed");
        return preview;
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        throw;
    }
}

void LocalRestoreFlow::schedule(const PortableRestorePreview& preview) {
    if (_backups.isRunning()) throw PortableBackupException("portable_busy");
    _backups.suspendForRestore();
    try {
        _restore->scheduleRestore(preview);
    } catch (...) {
        _backups.resumeAfterFailedRestore();
        throw;
    }
}

void LocalRestoreFlow::discard(const PortableRestorePreview& preview) noexcept {
    try {
        _restore->discardRestorePreview(preview);
    } catch (const std::exception& error) {
        SupportLogger::error("PortableBackup", "discard restore preview", error.what());
    }
}

}  // namespace shelvora
