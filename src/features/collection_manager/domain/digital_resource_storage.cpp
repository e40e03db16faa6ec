#include "features/collection_manager/domain/digital_resource_storage.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/digital_resource_files.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr const char* kDigitalLogSource = "CollectionDigitalResource";
constexpr const char* kUploadFailed = "Unable to upload digital resource.";
constexpr const char* kStoreFailed = "Unable to store digital resource.";
constexpr const char* kUnknownUploadOrganization = "The organization of this upload is unknown. Sign in again and retry.";

struct DigitalStoringRun {
    const DigitalResourceContext& context;
    std::string folder;
    fs::path targetFolder;
};

std::string failureText(const DigitalResourceContext& context, const char* fallback) {
    return context.failureMessage.empty() ? fallback : context.failureMessage;
}

// Copies the file under a temporary name beside the target, then renames it into place, so a
// half-written file never carries the stored name.
void copyIntoFolder(const fs::path& source, const fs::path& target) {
    const fs::path partial = target.parent_path() / (target.filename().string() + ".partial");
    fs::copy_file(source, partial, fs::copy_options::overwrite_existing);
    fs::rename(partial, target);
}

void storeChosenFile(const DigitalStoringRun& run, const Json& row, const std::string& fileName,
                     const std::string& sourcePath, const std::string& resourceKey) {
    const DigitalResourceContext& context = run.context;
    if (context.cloudMode) {
        const std::string storagePath = context.organizationId + "/Collections/" + run.folder + "/" + fileName;
        std::string library = material_json::trimmedText(row, "libraryId");
        if (library.empty()) library = material_json::trimmedText(row, "library_id");
        if (library.empty()) library = trim(context.defaultLibraryId);
        DigitalUploadRequest request;
        request.sourcePath = sourcePath;
        request.fields = {{"tenant_id", context.organizationId}, {"storage_path", storagePath}};
        if (!library.empty()) {
            request.fields.emplace_back("library_id", library);
            const std::string key = digitalUploadIdempotencyKey(resourceKey, storagePath);
            if (!key.empty()) request.fields.emplace_back("idempotency_key", key);
        }
        SupportLogger::action(kDigitalLogSource, "upload", "mode=cloud");
        try {
            if (!context.upload) throw std::runtime_error(kUploadFailed);
            context.upload(request);
        } catch (const std::exception& error) {
            SupportLogger::error(kDigitalLogSource, "upload", isBlank(error.what()) ? kUploadFailed : error.what(),
                                 "mode=cloud");
            throw DigitalResourceError(failureText(context, kUploadFailed));
        }
        SupportLogger::log("CollectionDigitalResource: SUCCESS upload | mode=cloud");
        return;
    }
    SupportLogger::action(kDigitalLogSource, "store", "mode=local");
    try {
        copyIntoFolder(fs::path(sourcePath), run.targetFolder / fileName);
    } catch (const std::exception& error) {
        SupportLogger::error(kDigitalLogSource, "store", error.what(), "mode=local");
        throw DigitalResourceError(failureText(context, kStoreFailed));
    }
    SupportLogger::log("CollectionDigitalResource: SUCCESS store | mode=local");
}

Json normalizeDigitalRow(const DigitalStoringRun& run, Json row) {
    if (!row.is_object()) return row;
    const DigitalResourceContext& context = run.context;
    const Json& accessionValue =
        material_json::hasKey(row, "accessionNumber") ? row.at("accessionNumber") : material_json::member(row, "accession");
    const std::string accession = material_json::textForm(accessionValue).value_or("");
    std::vector<std::string> fileKeys;
    for (const auto& entry : row.items()) {
        if (isDigitalFileKey(entry.key())) fileKeys.push_back(entry.key());
    }
    for (const auto& key : fileKeys) {
        Json value = row.at(key);
        const std::string sourcePath = material_json::trimmedText(value, "sourcePath");
        if (value.is_object() && !sourcePath.empty()) {
            // Every chosen file gets a key of its own: accession numbers repeat across libraries,
            // so a name from the number alone could replace another copy's file.
            std::string resourceKey = material_json::trimmedText(value, "resourceKey");
            if (resourceKey.empty() && context.newResourceKey) {
                resourceKey = context.newResourceKey();
                value["resourceKey"] = resourceKey;
                row[key] = value;
            }
            const std::string fileName =
                digitalResourceFileName(accession, digitalResourceExtension(value), resourceKey);
            if (fileName.empty()) continue;
            if (context.storeFiles) storeChosenFile(run, row, fileName, sourcePath, resourceKey);
            const std::string storagePath =
                (context.cloudMode ? context.organizationId : std::string("Local")) + "/Collections/" + run.folder +
                "/" + fileName;
            row[key] = context.cloudMode ? "/" + storagePath : storagePath;
            row["digitalResourceFileName"] = fileName;
            row["digitalResourceFolder"] = run.folder;
            row["digitalStoragePath"] = storagePath;
            row["digitalStorageProvider"] = context.cloudMode ? "cloudflare-r2" : "local";
            row["digitalStorageScope"] = context.cloudMode ? "cloud" : "local";
            continue;
        }
        const std::string stored = storedDigitalFilePath(value);
        row[key] = stored.empty() ? displayDigitalFileValue(value) : stored;
        if (!stored.empty() && !startsWith(toLowerAscii(stored), "https://")) {
            const auto start = stored.find_first_not_of('/');
            row["digitalStoragePath"] = start == std::string::npos ? std::string() : stored.substr(start);
        }
    }
    return row;
}

}  // namespace

Json normalizeDigitalResourceStorage(const DigitalResourceContext& context, const CollectionMaterialTypePreset& materialType,
                                     const Json& payload) {
    if (materialType.nature != "Digital") return payload;
    if (context.cloudMode && context.storeFiles && trim(context.organizationId).empty()) {
        // A path under a made-up organization would mix files of different organizations.
        SupportLogger::error(kDigitalLogSource, "upload", kUnknownUploadOrganization, "mode=cloud");
        throw DigitalResourceError(kUnknownUploadOrganization);
    }
    DigitalStoringRun run{context, digitalResourceFolderForMaterial(materialType), {}};
    if (!context.cloudMode) {
        run.targetFolder = context.localDataDirectory / "Collections" / run.folder;
        std::error_code error;
        fs::create_directories(run.targetFolder, error);
        if (error && context.storeFiles) {
            SupportLogger::error(kDigitalLogSource, "store", error.message(), "mode=local");
            throw DigitalResourceError(failureText(context, kStoreFailed));
        }
    }
    Json normalized = payload.is_object() ? payload : Json::object();
    Json copyFields = material_json::member(payload, "copyFields").is_object() ? payload.at("copyFields") : Json::object();
    const Json& shared = material_json::member(copyFields, "standard");
    copyFields["standard"] = normalizeDigitalRow(run, shared.is_object() ? shared : Json::object());
    Json rows = Json::array();
    const Json& given = material_json::member(payload, "copyRows");
    if (given.is_array()) {
        for (const Json& row : given) {
            if (row.is_object()) rows.push_back(normalizeDigitalRow(run, row));
        }
    }
    normalized["copyFields"] = std::move(copyFields);
    normalized["copyRows"] = std::move(rows);
    return normalized;
}

}  // namespace shelvora
