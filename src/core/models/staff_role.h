#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/staff_role_permission_catalog.h"

namespace shelvora {

// A named set of permission keys of one organization.
struct StaffRole {
    std::string id;
    std::string tenantId;
    std::string name;
    std::optional<std::string> description;
    std::vector<std::string> permissions;
    bool isProtected = false;  // a built-in role
    bool isActive = true;
    std::optional<std::string> createdAt;

    // "permissions" is a list, or text of keys separated by commas.
    static StaffRole fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;

    bool operator==(const StaffRole&) const = default;
};

// The roles of an organization with the permission catalogue groups to choose from.
struct StaffRoleListResult {
    std::vector<StaffRole> roles;
    std::vector<StaffRolePermissionGroup> permissionGroups;

    // Throws FormatError when "roles" or "permission_groups" is present and not a list; elements
    // that are not objects are skipped.
    static StaffRoleListResult fromJson(const nlohmann::ordered_json& map);
};

}  // namespace shelvora
