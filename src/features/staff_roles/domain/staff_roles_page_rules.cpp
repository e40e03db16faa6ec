#include "features/staff_roles/domain/staff_roles_page_rules.h"

#include <algorithm>

#include "core/services/backup_service/backup_state_json.h"
#include "core/utils/text.h"

namespace shelvora::staff_roles {

std::vector<StaffRole> sortRoles(std::vector<StaffRole> roles) {
    const auto parsed = [](const StaffRole& role) {
        return role.createdAt ? backup_state_json::parseInstant(*role.createdAt) : std::nullopt;
    };
    std::stable_sort(roles.begin(), roles.end(), [&](const StaffRole& a, const StaffRole& b) {
        if (a.isProtected != b.isProtected) return a.isProtected;
        const auto first = parsed(a);
        const auto second = parsed(b);
        if (first && second && *first != *second) return *first < *second;
        return toLowerUnicode(a.name) < toLowerUnicode(b.name);
    });
    return roles;
}

void mergeSavedRole(std::vector<StaffRole>& roles, const StaffRole& saved) {
    const auto found = std::find_if(roles.begin(), roles.end(), [&](const StaffRole& role) { return role.id == saved.id; });
    if (found == roles.end()) {
        roles.push_back(saved);
    } else {
        *found = saved;
    }
    roles = sortRoles(std::move(roles));
}

std::optional<std::string> shownDescription(const StaffRole& role) {
    if (!role.description || trimUnicodeSpace(*role.description).empty()) return std::nullopt;
    return role.description;
}

std::string writeTenantId(const std::optional<std::string>& loadedTenantId,
                          const std::optional<std::string>& configuredTenantId) {
    if (loadedTenantId && !loadedTenantId->empty()) return *loadedTenantId;
    if (configuredTenantId && !configuredTenantId->empty()) return *configuredTenantId;
    return "local-organization";
}

}  // namespace shelvora::staff_roles
