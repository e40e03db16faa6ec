#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/models/staff_role.h"

namespace shelvora {

// What the staff role form saves.
struct StaffRoleDraft {
    std::string tenantId;
    std::string name;
    std::optional<std::string> description;
    std::vector<std::string> permissions;  // permission keys
    bool isActive = true;
};

// Staff roles and the permission catalogue groups. Failures throw the implementation's error.
class StaffRoleService {
public:
    virtual ~StaffRoleService() = default;

    virtual StaffRoleListResult getStaffRoles(const std::string& tenantId) = 0;
    virtual StaffRole createStaffRole(const StaffRoleDraft& draft) = 0;
    virtual StaffRole updateStaffRole(const std::string& id, const StaffRoleDraft& draft) = 0;
    virtual void deleteStaffRole(const std::string& id) = 0;
};

}  // namespace shelvora
