#include "core/models/library_access.h"

#include "core/errors/errors.h"
#include "core/utils/json_text.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

// True for true, 1 and "1".
bool libraryAccessFlag(const nlohmann::json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    return jsonText(*it) == "1";
}

// An explicit false or "0" switches the flag off; anything else (also absence) leaves it on.
bool isSwitchedOff(const nlohmann::json& map, const char* key) {
    if (!map.is_object()) return false;
    const auto it = map.find(key);
    if (it == map.end()) return false;
    if (it->is_boolean()) return !it->get<bool>();
    return jsonText(*it) == "0";
}

nlohmann::json readMetadata(const nlohmann::json& map) {
    const auto it = map.find("metadata");
    if (it == map.end()) return nlohmann::json::object();
    if (it->is_object()) return *it;
    if (it->is_string() && !isBlank(it->get<std::string>())) {
        auto decoded = nlohmann::json::parse(it->get<std::string>(), nullptr, false);
        if (decoded.is_object()) return decoded;
    }
    return nlohmann::json::object();
}

}  // namespace

LibraryAccess LibraryAccess::fromJson(const nlohmann::json& map) {
    if (!map.is_object()) throw FormatError("A library access must be an object.");
    LibraryAccess access;
    const auto nested = map.find("library");
    if (nested != map.end() && nested->is_object()) access.library = *nested;
    const nlohmann::json& library = access.library ? *access.library : nlohmann::json();

    access.libraryId = jsonText(map, "library_id").value_or(jsonText(library, "id").value_or(""));
    access.tenantId = jsonText(map, "tenant_id");
    if (!access.tenantId) access.tenantId = jsonText(library, "tenant_id");
    access.staffAccountId = jsonText(map, "staff_account_id");
    access.staffRoleId = jsonText(map, "staff_role_id");
    access.metadata = readMetadata(map);
    access.staffStatus = jsonText(map, "staff_status");
    if (!access.staffStatus) access.staffStatus = jsonText(access.metadata, "staff_status");
    access.staffRoleActive =
        !isSwitchedOff(map, "staff_role_active") && !isSwitchedOff(access.metadata, "staff_role_active");
    access.mustChangePassword = libraryAccessFlag(map, "must_change_password");

    const auto permissions = map.find("permissions");
    if (permissions != map.end() && !permissions->is_null()) {
        if (!permissions->is_array()) throw FormatError("Library access permissions must be a list.");
        for (const auto& permission : *permissions) {
            access.permissions.push_back(jsonText(permission).value_or("null"));
        }
    }
    access.role = jsonText(map, "role").value_or("member");
    return access;
}

nlohmann::json LibraryAccess::toJson() const {
    const auto orNull = [](const std::optional<std::string>& value) {
        return value ? nlohmann::json(*value) : nlohmann::json();
    };
    nlohmann::json map = {
        {"library_id", libraryId},
        {"tenant_id", orNull(tenantId)},
        {"staff_account_id", orNull(staffAccountId)},
        {"staff_role_id", orNull(staffRoleId)},
        {"staff_status", orNull(staffStatus)},
        {"staff_role_active", staffRoleActive},
        {"must_change_password", mustChangePassword},
        {"permissions", permissions},
        {"role", role},
        {"metadata", metadata},
    };
    if (library) map["library"] = *library;
    return map;
}

}  // namespace shelvora
