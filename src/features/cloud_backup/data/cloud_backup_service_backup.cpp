#include <set>

#include "core/services/backup_service/backup_archive.h"
#include "core/utils/support_logger.h"
#include "features/cloud_backup/crypto/cloud_backup_codec.h"
#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"
#include "features/cloud_backup/crypto/cloud_backup_key_vault.h"
#include "features/cloud_backup/data/cloud_backup_pending_upload.h"
#include "features/cloud_backup/data/cloud_backup_service.h"
#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"

// The backup run: archive, encryption, upload (resumed when an earlier run was interrupted),
// verification by download and decryption, the settings record, and retention.
namespace shelvora {
namespace {

namespace fs = std::filesystem;
namespace pending_upload = cloud_backup_pending_upload;
using Json = nlohmann::ordered_json;

constexpr const char* kBackupObjectPrefix = "shelvora-backup-";
constexpr std::size_t kMaxPageTokens = 4096;

std::string backupFileSha256(const fs::path& file) { return backup_archive::describeEntry("", file).sha256; }

// Newest first by modification time, ties by id ascending.
bool backupNewerFirst(const CloudBackupObject& a, const CloudBackupObject& b) {
    if (a.modifiedAt != b.modifiedAt) return a.modifiedAt > b.modifiedAt;
    return a.id < b.id;
}

Json backupObjectRecord(const CloudBackupObject& object) {
    Json record;
    record["id"] = object.id;
    record["name"] = object.name;
    record["size"] = object.size;
    record["modified_at"] = cloudBackupUtcText(object.modifiedAt);
    record["etag"] = object.revision ? Json(*object.revision) : Json();
    return record;
}

std::string backupRecordText(const Json& record, const char* key) {
    const auto found = record.find(key);
    if (found == record.end() || found->is_null()) return "";
    return found->is_string() ? found->get<std::string>() : found->dump();
}

}  // namespace

fs::path LocalCloudBackupService::pendingUploadFolder() const {
    return _options.portable->privateRoot() / "pending-upload";
}

void LocalCloudBackupService::runBackup(CloudBackupCancellation& token, bool scheduled) {
    {
        std::lock_guard lock(_mutex);
        _upToDate = false;
        _warningCode.reset();
    }
    notify();
    if (_options.host->localBackups().isRunning()) throw CloudBackupFailure("local_backup_running");
    CloudBackupSettings settings;
    std::shared_ptr<CloudBackupProvider> provider;
    std::string scope;
    {
        std::lock_guard lock(_mutex);
        if (scheduled && (!_scopeOwnerId || _settings.ownerId != *_scopeOwnerId)) {
            throw CloudBackupFailure("permission_required");
        }
        settings = _settings;
        provider = _provider;
        scope = _dataDirectoryPath;
    }
    const auto key = CloudBackupKeyVault(*_options.credentials).read(scope);
    if (!key) throw CloudBackupFailure("key_required");

    PortableBackupService& portable = *_options.portable;
    const fs::path staging = portable.createStagingDirectory();
    struct StagingGuard {
        PortableBackupService& portable;
        fs::path folder;
        ~StagingGuard() {
            try {
                portable.discardStagingDirectory(folder);
            } catch (const std::exception&) {
                // Start-up removes what is left.
            }
        }
    } guard{portable, staging};
    const auto stop = [this, &token] { return stopRequested(token); };
    const auto progressOf = [this](const char* stage) {
        return [this, stage](std::uint64_t done, std::uint64_t total) { setProgress(stage, done, total); };
    };
    crashPoint("staging-created");

    const PortableBackupArtifact artifact = portable.create(
        staging, settings.fullBackup ? BackupType::Full : BackupType::Database, stop,
        [this](std::size_t done, std::size_t total) { setProgress("preparing", done, total); },
        std::string(key->exportBytes().view()));
    checkpoint(token);
    const Json manifest = Json::parse(artifact.manifestJson);
    const std::string fingerprint = backupRecordText(manifest, "contentFingerprint");
    if (fingerprint.empty()) throw CloudBackupFailure("verification_failed");
    crashPoint("archive-written");

    if (alreadyProtected(fingerprint, token)) {
        checkpoint(token);
        {
            std::lock_guard lock(_mutex);
            _upToDate = true;
        }
        const CloudBackupSettings current = this->settings();
        persist(current.copyWith({.nextRunUtc = now() + std::chrono::hours(current.intervalHours), .clearError = true}),
                &token);
        return;
    }
    const std::string account = accountState().accountSubject.value_or("");

    // An upload of the same content to the same account that an earlier run left unfinished is
    // resumed where the drive stopped, with the same container and object name.
    const fs::path pendingFolder = pendingUploadFolder();
    std::optional<pending_upload::Record> pending = pending_upload::find(pendingFolder);
    if (pending && (pending->scope != scope || pending->fingerprint != fingerprint ||
                    pending->provider != settings.provider || pending->account != account || account.empty())) {
        pending.reset();
    }
    fs::path container;
    if (pending) {
        container = pendingFolder / pending_upload::kContainerFile;
        SupportLogger::log("CloudBackup: resuming an interrupted upload");
    } else {
        pending_upload::clear(pendingFolder);
        setProgress("encrypting", 0, 0);
        const fs::path encrypted = staging / "encrypted.scbk";
        CloudBackupCodec().encryptFile(artifact.archive, encrypted, *key, stop, progressOf("encrypting"));
        checkpoint(token);
        pending_upload::Record record;
        record.scope = scope;
        record.fingerprint = fingerprint;
        record.provider = settings.provider;
        record.account = account;
        record.name = kBackupObjectPrefix + settings.backupSetId + "-" + cloudBackupUuidV4() + ".scbk";
        record.archiveSha256 = backupFileSha256(artifact.archive);
        record.containerSha256 = backupFileSha256(encrypted);
        record.size = fs::file_size(encrypted);
        container = pending_upload::keep(pendingFolder, encrypted, record);
        pending = record;
    }
    crashPoint("container-kept");

    setProgress("uploading", 0, pending->size);
    const CloudBackupObject object = provider->upload(container, token, pending->name, progressOf("uploading"));
    crashPoint("uploaded");
    checkpoint(token);

    // Verified means: the drive gives back the very bytes, and they decrypt with the stored key
    // to the archive that was encrypted.
    setProgress("verifying", 0, object.size);
    const fs::path verify = staging / "verify.scbk";
    provider->download(object, verify, token, progressOf("verifying"));
    if (backupFileSha256(verify) != pending->containerSha256) throw CloudBackupFailure("verification_failed");
    checkpoint(token);
    const fs::path plain = staging / "verify.zip";
    try {
        CloudBackupCodec().decryptFile(verify, plain, *key, stop, progressOf("verifying"));
    } catch (const CloudBackupCryptoException& error) {
        checkpoint(token);
        // A local disk trouble stays one; anything else means the copy in the drive is not sound.
        if (error.code() == "cloud_backup_io_error" || error.code() == "cloud_backup_invalid_path") throw;
        throw CloudBackupFailure("verification_failed");
    }
    if (backupFileSha256(plain) != pending->archiveSha256) throw CloudBackupFailure("verification_failed");
    checkpoint(token);
    crashPoint("verified");

    const CloudBackupSettings current = this->settings();
    const auto stamp = now();
    persist(current.copyWith({.nextRunUtc = stamp + std::chrono::hours(current.intervalHours),
                              .lastSuccessUtc = stamp,
                              .lastContentFingerprint = fingerprint,
                              .lastVerifiedObject = backupObjectRecord(object),
                              .lastBackupProvider = current.provider,
                              .lastBackupAccount = account,
                              .clearError = true}),
            &token);
    pending_upload::clear(pendingFolder);
    crashPoint("recorded");

    try {
        retain(object.id, token);
    } catch (...) {
        const std::string code = cloudBackupFailureCode(std::current_exception());
        {
            std::lock_guard lock(_mutex);
            _warningCode = "retention_failed";
        }
        SupportLogger::error("CloudBackup", "retention", "CloudBackupFailure(" + code + ")");
        notify();
    }
}

bool LocalCloudBackupService::alreadyProtected(const std::string& fingerprint, CloudBackupCancellation& token) {
    std::shared_ptr<CloudBackupProvider> provider;
    {
        std::lock_guard lock(_mutex);
        provider = _provider;
    }
    const CloudBackupAccountState state = provider->accountState();
    CloudBackupSettings settings;
    {
        std::lock_guard lock(_mutex);
        _accountState = state;
        settings = _settings;
    }
    notify();
    if (settings.lastContentFingerprint != fingerprint || !settings.lastVerifiedObject ||
        settings.lastBackupProvider != settings.provider || !state.accountSubject ||
        state.accountSubject != settings.lastBackupAccount) {
        return false;
    }
    const Json& record = *settings.lastVerifiedObject;
    try {
        const CloudBackupObject object = provider->getObject(backupRecordText(record, "id"), token);
        const Json now = backupObjectRecord(object);
        return now["name"] == record.value("name", Json()) && now["size"] == record.value("size", Json()) &&
               now["modified_at"] == record.value("modified_at", Json()) && now["etag"] == record.value("etag", Json());
    } catch (const CloudBackupProviderException& error) {
        if (error.code() == "object_not_found") return false;
        throw;
    }
}

void LocalCloudBackupService::retain(const std::string& newObjectId, CloudBackupCancellation& token) {
    CloudBackupSettings settings;
    std::shared_ptr<CloudBackupProvider> provider;
    {
        std::lock_guard lock(_mutex);
        settings = _settings;
        provider = _provider;
    }
    const std::string prefix = kBackupObjectPrefix + settings.backupSetId + "-";
    const auto inSet = [&prefix](const CloudBackupObject& object) { return object.name.starts_with(prefix); };
    const std::size_t others = static_cast<std::size_t>(std::max(0, settings.retentionCount - 1));

    // Pages through the listing; a token seen twice (or too many) ends it rather than looping.
    const auto eachPage = [&](const std::function<void(const CloudBackupObjectPage&)>& visit) {
        std::set<std::string> seen;
        std::optional<std::string> pageToken;
        while (true) {
            token.check();
            authorize();
            const CloudBackupObjectPage page = provider->list(token, pageToken, 100);
            visit(page);
            if (!page.nextPageToken) return;
            if (seen.contains(*page.nextPageToken) || seen.size() >= kMaxPageTokens) {
                throw CloudBackupFailure("invalid_page");
            }
            seen.insert(*page.nextPageToken);
            pageToken = page.nextPageToken;
        }
    };

    std::vector<CloudBackupObject> newest;
    eachPage([&](const CloudBackupObjectPage& page) {
        for (const CloudBackupObject& object : page.objects) {
            if (!inSet(object) || object.id == newObjectId) continue;
            newest.insert(std::upper_bound(newest.begin(), newest.end(), object, backupNewerFirst), object);
            if (newest.size() > others) newest.pop_back();
        }
    });
    std::set<std::string> keep{newObjectId};
    for (const CloudBackupObject& object : newest) keep.insert(object.id);

    eachPage([&](const CloudBackupObjectPage& page) {
        for (const CloudBackupObject& object : page.objects) {
            if (!inSet(object) || keep.contains(object.id)) continue;
            token.check();
            authorize();
            provider->remove(object, token);
        }
    });
}

}  // namespace shelvora
