#include <system_error>
#include <utility>

#include "core/api/secure_api_client.h"
#include "core/models/model_value_readers.h"
#include "core/services/copy_resource_plan.h"
#include "core/services/copy_resource_preparer.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr const char* kPreparedSource = "CopyResourcePreparer";
constexpr const char* kSourceChanged = "The selected replacement copy file has changed.";
constexpr const char* kTargetExists = "The replacement copy resource already exists.";
constexpr const char* kUploadFailed = "Unable to upload digital resource.";
constexpr const char* kUploadInvalid = "The uploaded replacement resource is invalid.";
constexpr const char* kUploadUnmanaged = "The uploaded replacement resource cannot be safely managed.";
constexpr const char* kWriteFailed = "The replacement copy file could not be prepared.";
constexpr const char* kUploadPath = "/collection/items/digital-resources";

void requireUnchangedSource(const ReplacementSourcePlan& plan) {
    if (!CopyResourcePreparer::replacementSourceMatchesForTesting(plan.source, plan.digest, plan.size)) {
        throw CopyResourceError(kSourceChanged);
    }
}

// Copies the plan's source to `to` while hashing and refuses content that no longer matches the
// plan (a change between the check and the copy would otherwise be stored under the old name).
void copyVerified(const ReplacementSourcePlan& plan, const fs::path& to) {
    const copy_resource::FileDigest copied = copy_resource::copyWhileHashing(plan.source, to);
    if (copied.sha256 != plan.digest || copied.size != plan.size) {
        std::error_code ignored;
        fs::remove(to, ignored);
        throw CopyResourceError(kSourceChanged);
    }
}

std::string withoutLeadingSlash(std::string path) {
    path = trim(path);
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    return path;
}

}  // namespace

PreparedReplacementCopy::PreparedReplacementCopy(ReplacementResourceContext context, Json replacementCopy,
                                                 std::vector<ReplacementSourcePlan> plans, CleanupOperation cleanup,
                                                 std::string libraryId, std::string tenantId)
    : _context(std::move(context)),
      _replacementCopy(std::move(replacementCopy)),
      _plans(std::move(plans)),
      _cleanup(std::move(cleanup)),
      _libraryId(std::move(libraryId)),
      _tenantId(std::move(tenantId)) {}

PreparedReplacementCopy::~PreparedReplacementCopy() = default;

std::vector<std::string> PreparedReplacementCopy::uploadedStoragePathsForTesting() const {
    std::vector<std::string> paths;
    for (const Upload& upload : _uploads) paths.push_back(upload.storagePath);
    return paths;
}

void PreparedReplacementCopy::materialize() {
    if (_materialized) return;
    try {
        for (const ReplacementSourcePlan& plan : _plans) requireUnchangedSource(plan);
        if (!_context.cloudMode) {
            materializeLocal();
        } else {
            for (const ReplacementSourcePlan& plan : _plans) uploadPlan(plan);
        }
    } catch (const copy_resource::ResourceFileFailure&) {
        throw CopyResourceError(kWriteFailed);
    } catch (const fs::filesystem_error&) {
        throw CopyResourceError(kWriteFailed);
    }
    _materialized = true;
}

void PreparedReplacementCopy::materializeLocal() {
    if (_plans.empty()) return;
    // Without a data folder the files would land in the working folder, out of the library's storage.
    if (_context.localDataDirectory.empty()) throw CopyResourceError(kWriteFailed);
    const fs::path folder = _context.localDataDirectory / "Collections" / _plans.front().folder;
    fs::create_directories(folder);
    for (const ReplacementSourcePlan& plan : _plans) {
        if (fs::exists(folder / plan.fileName)) throw CopyResourceError(kTargetExists);
    }
    for (const ReplacementSourcePlan& plan : _plans) {
        const fs::path target = folder / plan.fileName;
        if (fs::exists(target)) throw CopyResourceError(kTargetExists);
        const fs::path staging = copy_resource::uniqueStagingPath(folder, ".part");
        try {
            copyVerified(plan, staging);
            // A hard link fails when the target appeared meanwhile, so nothing is overwritten.
            std::error_code linkError;
            fs::create_hard_link(staging, target, linkError);
            if (linkError) {
                if (fs::exists(target)) throw CopyResourceError(kTargetExists);
                throw copy_resource::ResourceFileFailure(linkError.message());
            }
        } catch (...) {
            std::error_code ignored;
            fs::remove(staging, ignored);
            throw;
        }
        _createdLocalFiles.push_back(target);
        std::error_code ignored;
        fs::remove(staging, ignored);
    }
}

void PreparedReplacementCopy::uploadPlan(const ReplacementSourcePlan& plan) {
    if (!_context.cloudApi) throw CopyResourceError(kUploadFailed);
    const fs::path stagingFolder =
        _context.stagingDirectory.empty() ? fs::temp_directory_path() : _context.stagingDirectory;
    fs::create_directories(stagingFolder);
    const fs::path staged = copy_resource::uniqueStagingPath(stagingFolder, "." + plan.fileName);
    struct StagedFile {
        fs::path path;
        ~StagedFile() {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    } stagedGuard{staged};
    // The upload reads the checked copy, never the user's file that might change meanwhile.
    copyVerified(plan, staged);
    fs::permissions(staged, fs::perms::owner_read | fs::perms::owner_write);

    for (int attempt = 0; attempt < 2; ++attempt) {
        const SecureApiClient::FormFields fields{{"tenant_id", _tenantId},
                                                 {"library_id", _libraryId},
                                                 {"storage_path", plan.storagePath},
                                                 {"idempotency_key", plan.uploadIdempotencyKey}};
        const auto result = _context.cloudApi->postMultipart<Json>(
            kUploadPath, fields, {{"file", staged.string()}}, [](const Json& answer) { return answer; },
            {.logErrorDetails = false, .logResponseBody = false, .timeout = _context.uploadTimeout});
        if (!result.success) {
            const std::string message = result.message ? trim(*result.message) : "";
            throw CopyResourceError(message.empty() ? kUploadFailed : message);
        }
        const Json data = result.data.value_or(Json::object());
        const Json answer = data.is_object() && data.contains("data") && data["data"].is_object() ? data["data"] : data;
        const std::string storagePath =
            withoutLeadingSlash(answer.is_object() ? model_values::readText(answer, "storage_path") : "");
        const std::string token = trim(answer.is_object() ? model_values::readText(answer, "cleanup_token") : "");
        if (!token.empty()) _uploads.push_back({token, plan.storagePath});
        if (storagePath != plan.storagePath) throw CopyResourceError(kUploadInvalid);
        if (!token.empty()) return;
    }
    throw CopyResourceError(kUploadUnmanaged);
}

void PreparedReplacementCopy::cleanupSafely(const std::string& token) {
    try {
        if (_cleanup) _cleanup(token);
    } catch (const std::exception& error) {
        SupportLogger::error(kPreparedSource, "cleanup replacement resource", error.what());
    }
}

void PreparedReplacementCopy::commit() {
    _createdLocalFiles.clear();
    const std::string named = _replacementCopy.dump();
    if (_cleanup) {
        for (auto upload = _uploads.rbegin(); upload != _uploads.rend(); ++upload) {
            if (named.find(upload->storagePath) == std::string::npos) cleanupSafely(upload->cleanupToken);
        }
    }
    _uploads.clear();
}

void PreparedReplacementCopy::rollback(bool cleanupCloud) {
    for (auto file = _createdLocalFiles.rbegin(); file != _createdLocalFiles.rend(); ++file) {
        std::error_code error;
        if (fs::exists(*file, error)) fs::remove(*file, error);
        if (error) SupportLogger::log("Replacement resource rollback could not remove a local file.");
    }
    _createdLocalFiles.clear();
    if (cleanupCloud && _cleanup) {
        for (auto upload = _uploads.rbegin(); upload != _uploads.rend(); ++upload) cleanupSafely(upload->cleanupToken);
        _uploads.clear();
    }
}

}  // namespace shelvora
