#include "features/cloud_backup/data/local_restore_flow.h"

#include <zip.h>

#include <nlohmann/json.hpp>

#include "core/config/app_config_dependencies.h"
#include "core/database/sqlite/backup_snapshot.h"
#include "core/utils/support_logger.h"
#include "features/cloud_backup/crypto/installation_recovery_key.h"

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
        PortableRestorePreview preview = isPortableArchive(archive)
                                             ? _restore->inspect(archive, staging, isCancelled)
                                             : _restore->inspectLocalBackup(archive, staging, engineKey, isCancelled);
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
