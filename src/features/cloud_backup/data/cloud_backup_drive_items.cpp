#include "features/cloud_backup/data/cloud_backup_drive_items.h"

#include <nlohmann/json.hpp>

#include "features/cloud_backup/data/cloud_backup_json.h"
#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::optional<std::uint64_t> sizeOf(const Json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) {
        const auto signedValue = value.get<long long>();
        if (signedValue < 0) return std::nullopt;
        return static_cast<std::uint64_t>(signedValue);
    }
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty() || text.size() > 19) return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    return std::stoull(text);
}

std::optional<std::string> textForm(const Json& item, const char* name) {
    const auto it = item.find(name);
    if (it == item.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

}  // namespace

bool driveItemIsOwned(const Json& item, CloudBackupProviderKind kind, const std::string& folderId) {
    const auto name = item.find("name");
    if (name == item.end() || !name->is_string() || !isCloudBackupObjectName(name->get<std::string>())) return false;
    if (kind == CloudBackupProviderKind::googleDrive) {
        const auto spaces = item.find("spaces");
        bool inAppData = false;
        if (spaces != item.end() && spaces->is_array()) {
            for (const auto& space : *spaces) inAppData = inAppData || (space.is_string() && space == "appDataFolder");
        }
        const auto properties = item.find("appProperties");
        return inAppData && properties != item.end() && properties->is_object() &&
               properties->contains("shelvoraBackup") && (*properties)["shelvoraBackup"] == "1";
    }
    const auto file = item.find("file");
    const auto parent = item.find("parentReference");
    return file != item.end() && file->is_object() && parent != item.end() && parent->is_object() &&
           parent->contains("id") && (*parent)["id"].is_string() && (*parent)["id"] == folderId && !folderId.empty();
}

CloudBackupObject driveItemObject(const Json& item, CloudBackupProviderKind kind) {
    const bool google = kind == CloudBackupProviderKind::googleDrive;
    const auto id = item.find("id");
    const auto size = item.find("size");
    const auto time = item.find(google ? "modifiedTime" : "lastModifiedDateTime");
    std::optional<std::uint64_t> bytes = size != item.end() ? sizeOf(*size) : std::nullopt;
    std::optional<std::chrono::system_clock::time_point> modified;
    if (time != item.end() && time->is_string()) modified = parseUtcIsoTime(time->get<std::string>());
    if (id == item.end() || !id->is_string() || !bytes || !modified) {
        throw CloudBackupProviderException("provider_response_invalid");
    }
    CloudBackupObject object;
    object.id = id->get<std::string>();
    object.name = item.value("name", std::string());
    object.size = *bytes;
    object.modifiedAt = *modified;
    object.revision = textForm(item, google ? "version" : "eTag");
    return object;
}

}  // namespace shelvora
