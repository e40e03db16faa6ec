#include "features/collection_manager/domain/copy_cell_values.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"
#include "features/collection_manager/domain/digital_resource_files.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

}  // namespace

std::string copySelectToken(std::string_view value) {
    const std::string lowered = toLowerAscii(trim(value));
    std::string token;
    bool pendingBlank = false;
    for (const char c : lowered) {
        if (c == '_' || c == '-' || isAsciiSpace(c)) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank && !token.empty()) token.push_back(' ');
        pendingBlank = false;
        token.push_back(c);
    }
    return token;
}

std::optional<std::string> canonicalCopyDropdownValue(std::string_view value, const std::vector<std::string>& items) {
    const std::string trimmed = trim(value);
    if (trimmed.empty()) return std::nullopt;
    for (const auto& item : items) {
        if (trim(item) == trimmed) return trim(item);
    }
    const std::string token = copySelectToken(trimmed);
    for (const auto& item : items) {
        if (copySelectToken(item) == token) return trim(item);
    }
    return std::nullopt;
}

std::vector<std::string> copyFileExtensions(const Json& field, const char* key) {
    std::vector<std::string> extensions;
    const Json& list = material_json::member(field, key);
    if (!list.is_array()) return extensions;
    for (const Json& entry : list) {
        std::string text = toLowerAscii(material_json::textForm(entry).value_or(""));
        if (text.empty()) continue;
        if (text.front() != '.') text = "." + text;
        extensions.push_back(std::move(text));
    }
    return extensions;
}

std::vector<std::string> filePickerAllowedExtensions(const Json& field) {
    std::vector<std::string> extensions;
    for (std::string extension : copyFileExtensions(field, "acceptedExtensions")) {
        extension.erase(0, 1);
        if (!extension.empty()) extensions.push_back(std::move(extension));
    }
    return extensions;
}

bool isAllowedCopyFile(const Json& field, std::string_view fileName) {
    const auto point = fileName.rfind('.');
    if (point == std::string_view::npos || point + 1 == fileName.size()) return false;
    const std::string extension = toLowerAscii(fileName.substr(point));
    const auto blocked = copyFileExtensions(field, "blockedExtensions");
    if (std::find(blocked.begin(), blocked.end(), extension) != blocked.end()) return false;
    const auto accepted = copyFileExtensions(field, "acceptedExtensions");
    return accepted.empty() || std::find(accepted.begin(), accepted.end(), extension) != accepted.end();
}

Json chosenCopyFileValue(const std::string& fileName, const std::string& sourcePath, const std::string& resourceKey) {
    Json value = Json::object();
    value["name"] = fileName;
    value["extension"] = digitalResourceExtension(Json(fileName));
    value["resourceKey"] = resourceKey;
    if (!isBlank(sourcePath)) value["sourcePath"] = sourcePath;
    return value;
}

}  // namespace shelvora
