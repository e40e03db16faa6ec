#include "core/models/staff_role.h"

#include "core/errors/errors.h"
#include "core/models/ordered_json_text.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> readPermissions(const Json& map) {
    std::vector<std::string> keys;
    const auto it = map.find("permissions");
    if (it == map.end()) return keys;
    if (it->is_array()) {
        for (const auto& element : *it) keys.push_back(orderedJsonText(element).value_or(""));
    } else if (it->is_string()) {
        for (const auto& piece : split(it->get<std::string>(), ',')) {
            std::string key = trim(piece);
            if (!key.empty()) keys.push_back(std::move(key));
        }
    }
    return keys;
}

// An explicit false or "0" switches the role off; anything else, also absence, leaves it on.
bool readActive(const Json& map) {
    const auto it = map.find("is_active");
    if (it == map.end()) return true;
    if (it->is_boolean()) return it->get<bool>();
    return orderedJsonText(*it) != "0";
}

}  // namespace

StaffRole StaffRole::fromJson(const Json& map) {
    StaffRole role;
    role.id = orderedJsonText(map, "id").value_or("");
    role.tenantId = orderedJsonText(map, "tenant_id").value_or("");
    role.name = orderedJsonText(map, "name").value_or("");
    role.description = orderedJsonText(map, "description");
    if (map.is_object()) {
        role.permissions = readPermissions(map);
        role.isActive = readActive(map);
    }
    role.isProtected = orderedJsonFlag(map, "is_protected");
    role.createdAt = orderedJsonText(map, "created_at");
    return role;
}

Json StaffRole::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["tenant_id"] = tenantId;
    out["name"] = name;
    out["description"] = description ? Json(*description) : Json(nullptr);
    out["permissions"] = permissions;
    out["is_protected"] = isProtected;
    out["is_active"] = isActive;
    out["created_at"] = createdAt ? Json(*createdAt) : Json(nullptr);
    return out;
}

StaffRoleListResult StaffRoleListResult::fromJson(const Json& map) {
    StaffRoleListResult result;
    if (!map.is_object()) return result;
    if (const auto roles = map.find("roles"); roles != map.end() && !roles->is_null()) {
        if (!roles->is_array()) throw FormatError("The staff role answer's \"roles\" must be a list.");
        for (const auto& element : *roles) {
            if (element.is_object()) result.roles.push_back(StaffRole::fromJson(element));
        }
    }
    if (const auto groups = map.find("permission_groups"); groups != map.end() && !groups->is_null()) {
        if (!groups->is_array()) throw FormatError("The staff role answer's \"permission_groups\" must be a list.");
        for (const auto& element : *groups) {
            // The catalogue reader takes the unordered form; a group's own order lives in its list.
            if (element.is_object())
                result.permissionGroups.push_back(StaffRolePermissionGroup::fromMap(nlohmann::json(element)));
        }
    }
    return result;
}

}  // namespace shelvora
