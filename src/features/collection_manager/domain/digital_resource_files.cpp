#include "features/collection_manager/domain/digital_resource_files.h"

#include <nlohmann/json.hpp>

#include "core/utils/text.h"
#include "core/domain/collection/material_json_values.h"
#include "core/utils/text_shape.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Each run of the characters `unsafe` accepts replaced by "-", then "-" stripped at both ends.
template <typename Unsafe>
std::string dashedFileText(std::string_view text, Unsafe unsafe) {
    std::string replaced;
    bool inRun = false;
    for (const char c : text) {
        if (!unsafe(c)) {
            replaced += c;
        } else if (!inRun) {
            replaced += '-';
        }
        inRun = unsafe(c);
    }
    const auto first = replaced.find_first_not_of('-');
    if (first == std::string::npos) return "";
    const auto last = replaced.find_last_not_of('-');
    return replaced.substr(first, last - first + 1);
}

bool isUnsafeKeyCharacter(char c) { return !(text_shape::isAsciiAlnum(c) || c == '.' || c == '_' || c == '-'); }

// Characters a file name cannot hold on some system, and white space.
bool isUnsafeNameCharacter(char c) {
    return std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos || isAsciiSpace(c);
}

// The text of the first present entry among `keys` of a map; a non-map value's own text.
std::string firstFileText(const Json& value, std::initializer_list<const char*> keys) {
    if (!value.is_object()) return material_json::textForm(value).value_or("");
    for (const char* key : keys) {
        if (material_json::hasKey(value, key)) return material_json::textForm(value.at(key)).value_or("");
    }
    return "";
}

bool containsText(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

bool isDigitalFileKey(std::string_view key) {
    const std::string lowered = toLowerAscii(key);
    return lowered == "choosefile" || lowered == "uploadfile" || lowered == "uploadaudiofile" ||
           lowered == "digitalfile";
}

std::string digitalResourceFolderForMaterial(const CollectionMaterialTypePreset& type) {
    const std::string key = toLowerAscii(type.key);
    const std::string name = toLowerAscii(type.name);
    if (containsText(key, "ebook") || containsText(name, "ebook") || containsText(name, "e-book")) return "eBooks";
    if (containsText(key, "audio") || containsText(name, "audio")) return "AudioBooks";
    if (containsText(key, "video") || containsText(name, "video") || containsText(key, "film")) return "Videos";
    return "Documents";
}

std::string digitalResourceFileName(std::string_view accessionNumber, std::string_view extension,
                                    std::string_view resourceKey) {
    std::string base = dashedFileText(trim(accessionNumber), isUnsafeNameCharacter);
    std::string ext = trim(extension);
    ext.erase(0, ext.find_first_not_of('.') == std::string::npos ? ext.size() : ext.find_first_not_of('.'));
    ext = toLowerAscii(ext);
    const std::string key = dashedFileText(trim(resourceKey), isUnsafeKeyCharacter);
    if (!key.empty()) base = (base.empty() ? std::string("digital") : base) + "-" + key;
    if (base.empty() || ext.empty()) return "";
    return base + "." + ext;
}

std::string digitalUploadIdempotencyKey(std::string_view resourceKey, std::string_view storagePath) {
    const std::string source = trim(isBlank(resourceKey) ? storagePath : resourceKey);
    const std::string safe = dashedFileText(source, isUnsafeKeyCharacter);
    if (safe.empty()) return "";
    return ("collection-digital:" + safe).substr(0, 120);
}

std::string digitalResourceExtension(const Json& value) {
    const std::string text =
        trim(firstFileText(value, {"extension", "name", "originalName", "storagePath", "storageKey", "path"}));
    return text_shape::fileExtensionOf(text);
}

std::string displayDigitalFileValue(const Json& value) {
    std::string text = firstFileText(value, {"name", "originalName", "storagePath", "storageKey", "path"});
    text = text.substr(0, text.find_first_of("?#"));
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    const auto pieces = split(text, '/');
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        if (!piece->empty()) return *piece;
    }
    return text;
}

std::string storedDigitalFilePath(const Json& value) {
    if (value.is_object()) return trim(firstFileText(value, {"storagePath", "storageKey", "path"}));
    const std::string text = trim(material_json::textForm(value).value_or(""));
    const bool stored = startsWith(toLowerAscii(text), "https://") || startsWith(text, "/") ||
                        text.find_first_of("/\\") != std::string::npos;
    return stored ? text : "";
}

std::optional<ResourceReference> readableResourceReference(std::string_view reference, const fs::path& dataDirectory) {
    const std::string text = trim(reference);
    if (text.empty()) return std::nullopt;
    const std::string lowered = toLowerAscii(text);
    if (startsWith(lowered, "https://")) {
        ResourceReference remote;
        remote.remote = true;
        remote.url = text;
        return remote;
    }
    if (lowered.find("://") != std::string::npos || startsWith(lowered, "data:") || dataDirectory.empty()) {
        return std::nullopt;
    }
    std::string relative = text;
    for (char& c : relative) {
        if (c == '\\') c = '/';
    }
    fs::path candidate;
    if (startsWith(relative, "Local/")) {
        candidate = dataDirectory / fs::path(relative.substr(6));
    } else {
        candidate = fs::path(relative);
        if (candidate.is_relative()) return std::nullopt;
    }
    std::error_code error;
    const fs::path root = fs::weakly_canonical(dataDirectory, error);
    if (error) return std::nullopt;
    const fs::path resolved = fs::weakly_canonical(candidate, error);
    if (error) return std::nullopt;
    const auto inside = resolved.lexically_relative(root);
    if (inside.empty() || *inside.begin() == ".." || inside == ".") return std::nullopt;
    ResourceReference local;
    local.localFile = resolved;
    return local;
}

}  // namespace shelvora
