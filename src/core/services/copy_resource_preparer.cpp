#include "core/services/copy_resource_preparer.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <cctype>

#include "core/api/secure_api_client.h"
#include "core/models/model_value_readers.h"
#include "core/services/copy_resource_plan.h"
#include "core/utils/clock.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr const char* kOwnerInvalid = "The resource owner is invalid.";
constexpr const char* kLibraryInvalid = "The resource library is invalid.";
constexpr const char* kRetryKeyInvalid = "The resource retry key is invalid.";
constexpr const char* kValueInvalid = "The replacement copy file value is invalid.";
constexpr const char* kStoredPathInvalid = "The stored replacement copy path is invalid.";
constexpr const char* kSourceUnavailable = "The selected replacement copy file is unavailable.";
constexpr const char* kTypeMismatch = "The selected replacement copy file type does not match its name.";
constexpr const char* kTypeBlocked = "The selected replacement copy file type is blocked.";
constexpr const char* kTypeNotAllowed = "The selected replacement copy file type is not allowed.";
constexpr const char* kTooLarge = "The selected replacement copy file must not exceed 500 MB.";
constexpr const char* kNotPrepared = "The replacement copy file could not be prepared.";
constexpr const char* kCleanupFailed = "Replacement resource cleanup failed.";
constexpr const char* kCleanupPath = "/collection/items/digital-resources/cleanup";

std::string preparerValueText(const Json& value) { return trim(model_values::textOf(value)); }

std::string mapEntryText(const Json& map, const char* key) {
    if (!map.is_object()) return "";
    const auto found = map.find(key);
    return found == map.end() ? "" : preparerValueText(*found);
}

// A map's "extension", else "name", else "path"; any other value as text. Lower case.
std::string resourceExtensionOf(const Json& value) {
    std::string text;
    if (value.is_object()) {
        for (const char* key : {"extension", "name", "path"}) {
            const auto found = value.find(key);
            if (found != value.end() && !found->is_null()) {
                text = model_values::textOf(*found);
                break;
            }
        }
    } else {
        text = model_values::textOf(value);
    }
    text = trim(text);
    return text_shape::fileExtensionOf(text);
}

std::set<std::string> extensionSet(const Json& definition, const char* key) {
    std::set<std::string> set;
    if (!definition.is_object() || !definition.contains(key) || !definition[key].is_array()) return set;
    for (const Json& entry : definition[key]) {
        std::string text = toLowerAscii(preparerValueText(entry));
        if (!text.empty() && text.front() == '.') text.erase(0, 1);
        if (!text.empty()) set.insert(text);
    }
    return set;
}

void validateResourceExtension(const Json& definition, const std::string& extension) {
    if (extensionSet(definition, "blockedExtensions").count(extension)) throw CopyResourceError(kTypeBlocked);
    const auto accepted = extensionSet(definition, "acceptedExtensions");
    if (!accepted.empty() && !accepted.count(extension)) throw CopyResourceError(kTypeNotAllowed);
}

bool isReservedDeviceName(const std::string& fileName) {
    const std::string stem = toUpperAscii(fileName.substr(0, fileName.find('.')));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (startsWith(stem, "COM") || startsWith(stem, "LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

// A stored path must name one file directly inside the library's storage folder.
std::string validateStoredPath(const std::string& rawPath, const std::string& folder, bool cloud,
                               const std::string& tenantId) {
    std::string path = trim(rawPath);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    const auto segments = split(path, '/');
    const bool parent = std::find(segments.begin(), segments.end(), "..") != segments.end();
    const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '/';
    bool bad = path.empty() || path.size() > 4096 || parent || drive;
    for (const unsigned char c : path) bad = bad || c < 32;
    if (bad) throw CopyResourceError(kStoredPathInvalid);
    const std::string prefix = (cloud ? tenantId : std::string("Local")) + "/Collections/" + folder + "/";
    if (path.front() == '/') path.erase(0, 1);
    if (!startsWith(path, prefix)) throw CopyResourceError(kStoredPathInvalid);
    const std::string fileName = path.substr(prefix.size());
    const bool nameValid = !fileName.empty() && fileName.size() <= 255 && text_shape::isAsciiAlnum(fileName[0]) &&
                           std::all_of(fileName.begin(), fileName.end(), [](char c) {
                               return text_shape::isAsciiAlnum(c) || c == '.' || c == '_' || c == '-';
                           });
    if (!nameValid || isReservedDeviceName(fileName)) {
        throw CopyResourceError(kStoredPathInvalid);
    }
    return rawPath;
}

// Removes every "sourcePath" key at any depth.
void stripSourcePaths(Json& value) {
    if (value.is_object()) {
        value.erase("sourcePath");
        for (auto& [key, entry] : value.items()) stripSourcePaths(entry);
    } else if (value.is_array()) {
        for (Json& entry : value) stripSourcePaths(entry);
    }
}

// The file fields of the definitions, "standard" then "custom"; a later one with the same key
// replaces an earlier one in its place.
std::vector<std::pair<std::string, Json>> fileFieldsOf(const Json& definitions) {
    std::vector<std::pair<std::string, Json>> fields;
    for (const char* group : {"standard", "custom"}) {
        if (!definitions.is_object() || !definitions.contains(group) || !definitions[group].is_array()) continue;
        for (const Json& definition : definitions[group]) {
            const std::string key = mapEntryText(definition, "key");
            if (key.empty() || toLowerAscii(mapEntryText(definition, "type")) != "file") continue;
            bool replaced = false;
            for (auto& field : fields) {
                if (field.first == key) {
                    field.second = definition;
                    replaced = true;
                }
            }
            if (!replaced) fields.emplace_back(key, definition);
        }
    }
    return fields;
}

std::string microsecondsNow() {
    const auto now = systemClockInstance().now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

bool isValidTenant(const std::string& tenantId) {
    return !tenantId.empty() && tenantId.size() <= 128 && std::all_of(tenantId.begin(), tenantId.end(), [](char c) {
               return text_shape::isAsciiAlnum(c) || c == '_' || c == '-';
           });
}

struct PlanInputs {
    const ReplacementResourceContext& context;
    std::string folder;
    std::string tenantId;
    std::string libraryId;
    std::string retryKey;
};

ReplacementSourcePlan planNewFile(const PlanInputs& in, const std::string& fieldKey, const Json& definition,
                                  const Json& value) {
    const fs::path source = fs::path(mapEntryText(value, "sourcePath"));
    std::error_code error;
    if (!fs::is_regular_file(source, error)) throw CopyResourceError(kSourceUnavailable);
    const std::string extension = resourceExtensionOf(Json(source.string()));
    if (extension.empty()) throw CopyResourceError(kTypeMismatch);
    for (const char* key : {"extension", "name"}) {
        const std::string declared = mapEntryText(value, key);
        if (!declared.empty() && resourceExtensionOf(Json(declared)) != extension) throw CopyResourceError(kTypeMismatch);
    }
    validateResourceExtension(definition, extension);
    const std::uintmax_t size = fs::file_size(source, error);
    if (error) throw copy_resource::ResourceFileFailure(error.message());
    if (size < 1 || size > CopyResourcePreparer::kMaxSourceBytes) throw CopyResourceError(kTooLarge);

    ReplacementSourcePlan plan;
    plan.fieldKey = fieldKey;
    plan.source = source;
    plan.folder = in.folder;
    const copy_resource::FileDigest digest = copy_resource::digestFile(source);
    plan.size = digest.size;
    plan.digest = digest.sha256;
    const std::string resourceKey = mapEntryText(value, "resourceKey");
    Sha256Stream nameHash;
    nameHash.update(in.tenantId + "|" + in.libraryId + "|" + in.retryKey + "|" + fieldKey + "|" + resourceKey + "|" +
                    plan.digest);
    plan.fileName = nameHash.hexDigest() + "." + extension;
    plan.storagePath = (in.context.cloudMode ? in.tenantId : std::string("Local")) + "/Collections/" + in.folder +
                       "/" + plan.fileName;
    Sha256Stream uploadKey;
    uploadKey.update(in.retryKey + "|" + fieldKey + "|" + plan.storagePath);
    plan.uploadIdempotencyKey = uploadKey.hexDigest();
    return plan;
}

PreparedReplacementCopy::CleanupOperation cloudCleanupOperation(const ReplacementResourceContext& context,
                                                                 const std::string& tenantId,
                                                                 const std::string& libraryId) {
    std::shared_ptr<SecureApiClient> client = context.cloudApi;
    return [client, tenantId, libraryId](const std::string& token) {
        if (!client) throw CopyResourceError(kCleanupFailed);
        Json body = Json::object();
        body["tenant_id"] = tenantId;
        body["library_id"] = libraryId;
        body["cleanup_token"] = token;
        const auto result = client->post(kCleanupPath, {.body = std::move(body), .logBody = false});
        if (!result.success) throw CopyResourceError(kCleanupFailed);
    };
}

}  // namespace

std::string CopyResourcePreparer::storageFolderFor(const std::string& materialType) {
    const std::string type = toLowerAscii(materialType);
    if (type.find("ebook") != std::string::npos || type.find("e-book") != std::string::npos) return "eBooks";
    if (type.find("audio") != std::string::npos) return "AudioBooks";
    if (type.find("video") != std::string::npos || type.find("film") != std::string::npos) return "Videos";
    return "Documents";
}

std::vector<std::string> CopyResourcePreparer::acceptedReplacementFileExtensions(const Json& definition) {
    std::vector<std::string> list;
    if (!definition.is_object() || !definition.contains("acceptedExtensions") ||
        !definition["acceptedExtensions"].is_array()) {
        return list;
    }
    for (const Json& entry : definition["acceptedExtensions"]) {
        std::string text = toLowerAscii(preparerValueText(entry));
        if (!text.empty() && text.front() == '.') text.erase(0, 1);
        if (!text.empty() && std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
    }
    return list;
}

bool CopyResourcePreparer::isReplacementFileAllowed(const Json& definition, const std::string& fileName) {
    try {
        validateResourceExtension(definition, resourceExtensionOf(Json(fileName)));
        return true;
    } catch (const CopyResourceError&) {
        return false;
    }
}

bool CopyResourcePreparer::replacementSourceMatchesForTesting(const fs::path& path, const std::string& sha256Hex,
                                                              std::uintmax_t length) {
    std::error_code error;
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) != length || error) return false;
    try {
        return copy_resource::digestFile(path).sha256 == sha256Hex;
    } catch (const std::exception&) {
        return false;
    }
}

void CopyResourcePreparer::rotateReplacementSourceAttempts(Json& replacementCopy) {
    const std::string stamp = microsecondsNow();
    int counter = 0;
    std::function<void(Json&)> walk = [&](Json& value) {
        if (value.is_object()) {
            const auto source = value.find("sourcePath");
            if (source != value.end() && !preparerValueText(*source).empty()) {
                value["resourceKey"] = "replacement-" + stamp + "-" + std::to_string(++counter);
            }
            for (auto& [key, entry] : value.items()) walk(entry);
        } else if (value.is_array()) {
            for (Json& entry : value) walk(entry);
        }
    };
    walk(replacementCopy);
}

std::unique_ptr<PreparedReplacementCopy> CopyResourcePreparer::prepareReplacementCopy(
    const ReplacementResourceContext& context, const Json& fieldDefinitions, const std::string& materialType,
    const std::string& retryKey, const std::string& tenantId, const Json& replacementCopy) {
    const auto fileFields = fileFieldsOf(fieldDefinitions);
    Json values = replacementCopy.is_object() ? replacementCopy : Json::object();
    if (fileFields.empty()) {
        stripSourcePaths(values);
        return std::make_unique<PreparedReplacementCopy>(context, std::move(values),
                                                         std::vector<ReplacementSourcePlan>{}, nullptr, "", "");
    }

    PlanInputs in{context, storageFolderFor(materialType), trim(tenantId), mapEntryText(values, "libraryId"),
                  trim(retryKey)};
    if (!isValidTenant(in.tenantId)) throw CopyResourceError(kOwnerInvalid);
    if (in.libraryId.empty()) throw CopyResourceError(kLibraryInvalid);
    if (in.retryKey.empty() || in.retryKey.size() > 120) throw CopyResourceError(kRetryKeyInvalid);

    try {
        std::vector<ReplacementSourcePlan> plans;
        for (const auto& [fieldKey, definition] : fileFields) {
            if (!values.contains(fieldKey)) continue;
            Json& value = values[fieldKey];
            if (value.is_null() || (value.is_string() && trim(value.get<std::string>()).empty())) continue;
            if (value.is_string()) {
                validateStoredPath(value.get<std::string>(), in.folder, context.cloudMode, in.tenantId);
                continue;
            }
            if (!value.is_object()) throw CopyResourceError(kValueInvalid);
            if (mapEntryText(value, "sourcePath").empty()) {
                std::string stored = mapEntryText(value, "storagePath");
                if (stored.empty()) stored = mapEntryText(value, "storageKey");
                if (stored.empty()) stored = mapEntryText(value, "path");
                validateStoredPath(stored, in.folder, context.cloudMode, in.tenantId);
                value = stored;
                continue;
            }
            plans.push_back(planNewFile(in, fieldKey, definition, value));
        }
        for (const ReplacementSourcePlan& plan : plans) {
            values[plan.fieldKey] = context.cloudMode ? "/" + plan.storagePath : plan.storagePath;
            values["digitalResourceFileName"] = plan.fileName;
            values["digitalResourceFolder"] = plan.folder;
            values["digitalStoragePath"] = plan.storagePath;
            values["digitalStorageProvider"] = context.cloudMode ? "cloudflare-r2" : "local";
            values["digitalStorageScope"] = context.cloudMode ? "cloud" : "local";
        }
        stripSourcePaths(values);
        return std::make_unique<PreparedReplacementCopy>(context, std::move(values), std::move(plans),
                                                         cloudCleanupOperation(context, in.tenantId, in.libraryId),
                                                         in.libraryId, in.tenantId);
    } catch (const copy_resource::ResourceFileFailure&) {
        throw CopyResourceError(kNotPrepared);
    } catch (const fs::filesystem_error&) {
        throw CopyResourceError(kNotPrepared);
    }
}

}  // namespace shelvora
